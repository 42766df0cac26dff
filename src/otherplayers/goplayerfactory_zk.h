// GoPlayerFactory: builds fresh, independent players of one kind; InnerMCGoPlayerFactory builds
// the tree-search player from its selector and updator clones and its settings, the light kinds
// (random, random-near, GNU Go, reinforcement-learning stub, zelk child) from a few values. A
// factory is filled once by the player builder (main thread) and only read afterwards; it owns its
// clones and its sub-factory, shares the other pointers. The players it creates belong to the caller.
#pragma once

#include <memory>
#include <string>

namespace Zelk {

class GoPlayer;
class LocalPatternsDatabase;
class MoveSelector;
class QScoreEvaluatorFromScore;
class QScoreEvaluatorFromSimpleHeuristic;
class ScoreEvaluator;
class TreeUpdator;
class ZelkServer;

class GoPlayerFactory
{
public:
  virtual ~GoPlayerFactory() {}
  // A new player owned by the caller.
  virtual GoPlayer* createPlayer() = 0;
  // A new factory of the same kind and contents owned by the caller.
  virtual GoPlayerFactory* clone() const = 0;
};

class InnerMCGoPlayerFactory : public GoPlayerFactory
{
public:
  // Keeps clones of both selectors and of the updator (the arguments stay the caller's); the
  // first board of a created player has the size of option gobanSize (fast board's size).
  InnerMCGoPlayerFactory(MoveSelector* treeSelector, MoveSelector* playSelector, TreeUpdator* updator);
  ~InnerMCGoPlayerFactory() override;
  InnerMCGoPlayerFactory(const InnerMCGoPlayerFactory&) = delete;
  InnerMCGoPlayerFactory& operator=(const InnerMCGoPlayerFactory&) = delete;

  // A new InnerMCGoPlayer with every setting of this factory.
  GoPlayer* createPlayer() override;
  // Fresh clones of the selectors, the updator and the sub-factory; other pointers shared.
  GoPlayerFactory* clone() const override;

  // Why the factory's contents cannot search in this build, or "" (for the player builder at
  // start-up): a tree selector other than MoveSelector1 (scheme 0 only) and MoveSelectorGlobal
  // (schemes 0 to 4, with UCTUpdatorGlobal as back-up),
  // a negative initiateStaticAnalysisOfBoardMode, autoKomiMode 1 with
  // iterationsBeforeModifyKomi below 1 or autoKomiMax below autoKomiMin.
  std::string configurationError() const;

  // --- setters ------------------------------------------------------------------------------
  // Cluster server (shared, not owned) that every created player gets; null: none.
  void setServer(ZelkServer* newServer) { server = newServer; }
  // Keeps a clone of factory (its players become the simulation players); null deletes the held one.
  void setSubFactory(GoPlayerFactory* factory);
  // Shared evaluator that created players use without owning it.
  void setScoreEvaluator(ScoreEvaluator* evaluator) { scoreEvaluator = evaluator; }
  void setCorrelatedMode(bool mode) { correlatedMode = mode; }
  void setNbSimulationsForEachNode(int n) { nbSimulationsForEachNode = n; }
  void setRandomModes(int mode, int mode2)
  {
    randomMode = mode;
    randomMode2 = mode2;
  }
  void setUseOpeningDatabase(bool use) { useOpeningDatabase = use; }
  void setNoiseLevel(double level) { noiseLevel = level; }
  void setNbTotalSimulations(int n) { nbTotalSimulations = n; }
  void setEvaluationMode(int mode) { evaluationMode = mode; }
  void setKeepTreeIfPossible(bool keep) { keepTreeIfPossible = keep; }
  // Board size given to a created player by setBoardSize.
  void setBoardSize(int size) { boardSize = size; }
  void setImitateMode(int mode, int moveNumber)
  {
    imitateMode = mode;
    imitateMoveNumber = moveNumber;
  }
  // Stores useSimple; adding and multiplying only when useSimple <= 0, else 0 for both.
  void setServerParameters(int adding, int multiplying, int useSimple);

  // --- data (in declaration order) ----------------------------------------------------------
  MoveSelector* playSelector;        // owned clone
  MoveSelector* treeSelector;        // owned clone
  TreeUpdator* updator;              // owned clone
  ZelkServer* server;                // shared cluster server, or null
  GoPlayerFactory* subFactory;       // owned, null
  ScoreEvaluator* scoreEvaluator;    // shared, null
  bool correlatedMode;
  int nbSimulationsForEachNode;
  int randomMode;
  int randomMode2;
  bool useOpeningDatabase;           // created players load the default opening book
  double noiseLevel;
  int nbTotalSimulations;            // -1: time budget
  int evaluationMode;
  bool keepTreeIfPossible;
  int boardSize;                     // the fast board's size at construction until set
  int imitateMode;
  int imitateMoveNumber;
  int addingOwnSimulations;
  int multiplyingOwnSimulations;
  int useSimpleServerVersion;
  LocalPatternsDatabase* localPatternsDatabase; // shared, null
  int localDatabaseModePlayer;
  double addKomiMax;
  double addKomiMin;
  double addKomiAlpha;
  int autoKomiMode;
  double winLimitIncreaseKomi;
  double winLimitDecreaseKomi;
  int autoKomiMin;
  int autoKomiMax;
  int iterationsBeforeModifyKomi;
  int startSimulationMode;
  int startSimulationNbSimulations;
  int startSimulationNbNodes;
  int initiateStaticAnalysisOfBoardMode;
};

// RandomGoPlayer(randomMode, 7.5).
class RandomPlayerFactory : public GoPlayerFactory
{
public:
  explicit RandomPlayerFactory(int randomModeIn) : randomMode(randomModeIn) {}
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new RandomPlayerFactory(*this); }

  int randomMode; // playout policy of the players
};

// RandomGoPlayerNear with the window settings, the shared move evaluator and komi 7.5.
class RandomNearPlayerFactory : public GoPlayerFactory
{
public:
  RandomNearPlayerFactory(int thresholdRandom, unsigned patternSize, bool stableRegion, bool useFirstMove,
                          bool chooseNearestFromCenter, QScoreEvaluatorFromSimpleHeuristic* evaluator);
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new RandomNearPlayerFactory(*this); }

  int thresholdRandom;
  unsigned patternSize;          // odd side of the window
  bool stableRegion;
  bool useFirstMove;
  bool chooseNearestFromCenter;
  QScoreEvaluatorFromSimpleHeuristic* evaluator; // weights of the window points; may be null; shared
};

// GNU Go behind a GTPGoPlayer: the rules and time mode set, quiet, then "level" sent (which
// starts the child).
class GnuGoPlayerFactory : public GoPlayerFactory
{
public:
  GnuGoPlayerFactory(bool timeMode, int moveChoice, int level, bool japaneseRules);
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new GnuGoPlayerFactory(*this); }

  bool timeMode;      // GNU Go plays on time settings
  int moveChoice;     // GTPGoPlayer::setMoveChoice
  int level;          // GNU Go's level
  bool japaneseRules; // --japanese-rules instead of --chinese-rules
};

// MinimaxPlayer(evaluator, depth, 81, not owning, useGnugoCandidates): the evaluator stays the
// factory's. Without an evaluator the factory builds and owns a GNU Go referee chain: one GNU Go
// player of both colours under an MCScoreEvaluator (3 games per evaluation, wins counted, history
// on) inside a QScoreEvaluatorFromScore. An owned evaluator is shared by the factory's clones and
// released with the last of them.
class MinimaxPlayerFactory : public GoPlayerFactory
{
public:
  MinimaxPlayerFactory(int depth, QScoreEvaluatorFromScore* evaluator, bool useGnugoCandidates);
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new MinimaxPlayerFactory(*this); }
  // true: the factory and its clones release the evaluator after the last of them. An evaluator
  // once taken in stays theirs (false then changes nothing).
  void setOwnsEvaluator(bool owns);

  QScoreEvaluatorFromScore* evaluator; // values the players' last plies
  bool ownsEvaluator;                  // the factory releases evaluator (through owned)
  bool useGnugoCandidates;             // the players take GNU Go's top moves as candidates
  int depth;                           // plies searched by the players

private:
  std::shared_ptr<QScoreEvaluatorFromScore> owned; // evaluator when owned, shared by the clones
};

// RLGoPlayer over the shared opaque handle.
class RLGoPlayerFactory : public GoPlayerFactory
{
public:
  explicit RLGoPlayerFactory(void* wrapper) : rlZelkWrapper(wrapper) {}
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new RLGoPlayerFactory(*this); }

  void* rlZelkWrapper; // shared, never released here
};

// Another copy of this program as a child GTP engine; nothing is sent until the player is used.
class GTPZelkPlayerFactory : public GoPlayerFactory
{
public:
  explicit GTPZelkPlayerFactory(const std::string& optionsIn) : options(optionsIn) {}
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new GTPZelkPlayerFactory(*this); }

  std::string options; // the child's command-line words after "--mode gtp", blank-separated
};

} // namespace Zelk
