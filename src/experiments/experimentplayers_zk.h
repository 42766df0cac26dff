// ExperimentPlayers: what the tournament, match and position-value modes share to get their
// players from the command line: the list of player kinds, the builder's factories with their
// display names, and the checks that stop a mode before its first game (a kind the builder
// cannot build, refused tree-search options, a GNU Go child that does not start). Static
// operations; main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Zelk {

class GoPlayerFactory;
class GTPGoPlayer;
class InnerMCGoPlayer;

class ExperimentPlayers
{
public:
  // kinds with entry i replaced (or appended) by option "player<i>" for i = 0, 1, ... up to the
  // first missing index.
  static std::vector<std::string> readKinds(int argc, char** argv, std::vector<std::string> kinds);
  // The builder's factory of kind (owned by the caller) and its display name: the kind, or the
  // kind, "_" and the builder's label. Null, with the builder's "can't find" line and a refusal of
  // mode on standard error naming the kind, when it cannot be built; null with a refusal when the
  // kind searches and the tree-search options cannot run in this build.
  static GoPlayerFactory* buildFactory(const char* mode, int argc, char** argv, const std::string& kind,
                                       std::string& displayName);
  // The builder's tree-search player of kind "InnerMCGoPlayer" (owned by the caller); null, with a
  // refusal of mode, when buildFactory refuses, the factory's own checks fail or the builder gives
  // another kind of player.
  static std::unique_ptr<InnerMCGoPlayer> buildSearchPlayer(const char* mode, int argc, char** argv);
  // Starts child when it has not started and checks it runs: prints "Gnugo connected!" and gives
  // true; else a refusal of mode naming the engine and PATH (false).
  static bool checkChildStarted(const char* mode, GTPGoPlayer& child);
  // The refusal text of a child engine that did not start, with its cause.
  static std::string childNotStarted(const std::string& engine, const std::string& cause);
};

} // namespace Zelk
