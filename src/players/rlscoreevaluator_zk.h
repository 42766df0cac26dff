#pragma once
// RlScoreEvaluator: the evaluator that an outside reinforcement-learning Go program would back. No
// such program is part of the system: it keeps an opaque pointer to its bridge, answers fixed
// values and keeps count of the moves it is told. Built by the player builder (option
// useRLInitializor 1 or useRLEvaluator) and shared by the factory's players; the bookkeeping state
// is program-wide and used from one thread.

#include "players/scoreevaluator_zk.h"

namespace Zelk {

class RlScoreEvaluator : public ScoreEvaluator
{
public:
  // rlZelkWrapper: opaque bridge (not owned); the modes and useMC as the outside program would read them.
  RlScoreEvaluator(void* rlZelkWrapper, int learnMode, int useMode, bool useMC, double coefAmplitude);

  // komi - 10 with useMC, else -10000.
  double evaluate(const Goban& goban, double* second, double time) override;
  // The same for a simulation's end position.
  double evaluate(Goban& goban, NodeSequence& path) override;
  // Prints "evaluateAll in this position" and the board; no value; weight 1.
  std::vector<double> evaluateAll(const Goban& goban, double* weight) override;
  ScoreEvaluator* clone() const override { return new RlScoreEvaluator(*this); }
  void loadRootGoban(const Goban&, const std::vector<int>&) override {}
  bool canEvaluate(const Goban&, double) override { return true; }

  // --- bookkeeping of the moves (program-wide state) -----------------------------------------
  // A move of colour blackPlay: the colours must alternate; counts the move (learnMode 1: nothing).
  void play(Location location, bool blackPlay);
  // A new think from goban: the side to move is noted (learnMode 1: nothing).
  void startThinking(const Goban& goban);
  // learnMode 1: prints the position thought about.
  void showThinking(const Goban& goban);
  // learnMode 1: whether a think is under way; otherwise ends it and answers false.
  bool isThinking();
  // No think, black to play.
  void resetState();

  void* rlZelkWrapper; // opaque bridge to the outside program; not owned
  bool useMC;          // evaluate answers komi - 10 instead of -10000
  double coefAmplitude; // stored for the outside program
  int learnMode;       // 1: the outside program learns (bookkeeping off)
  int useMode;         // stored for the outside program

  inline static bool blackToPlay = true; // colour of the next move told through play
  inline static bool thinking = false;   // a think is under way
  inline static int playCount = 0;       // thinks counted through their first move
  inline static int moveDepth = 0;       // moves told since the think started
};

} // namespace Zelk
