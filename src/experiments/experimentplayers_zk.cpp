// ExperimentPlayers: player kinds from the command line, the builder's factories, the start checks.
#include "experiments/experimentplayers_zk.h"

#include "experiments/experimentmode_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

// kinds is taken by value and returned, so the caller's defaults are never changed. The loop stops
// at the first missing index. For example, with defaults {"A","B"} and options player0=X and
// player2=Y, the result is {"X","B"}: player1 is missing, so player2 is never read. An index past
// the defaults appends instead of replacing.
std::vector<std::string> ExperimentPlayers::readKinds(int argc, char** argv, std::vector<std::string> kinds)
{
  for (size_t i = 0;; i++) {
    std::string kind;
    if (!GoExperiments::findStringOption(argc, argv, "player" + std::to_string(i), kind))
      return kinds;
    if (i < kinds.size())
      kinds[i] = kind;
    else
      kinds.push_back(kind);
  }
}

GoPlayerFactory* ExperimentPlayers::buildFactory(const char* mode, int argc, char** argv, const std::string& kind,
                                                 std::string& displayName)
{
  // Only tree-search kinds are checked. The player options error comes first and the program-wide
  // search settings second, so only the first error found is reported.
  if (GoExperiments::isTreeSearchKind(kind)) {
    std::string refused = GoExperiments::playerConfigurationError(argc, argv);
    if (refused.empty())
      refused = SearchSettings::configurationError();
    if (!refused.empty()) {
      ExperimentModes::refuse(mode, "player kind " + kind + ": " + refused);
      return nullptr;
    }
  }
  std::string label;
  // When the builder gives null, playerKindError can add a cause to the refusal; an empty cause
  // adds nothing after the quoted kind.
  GoPlayerFactory* factory = GoExperiments::createPlayerFactory(argc, argv, kind, label);
  if (!factory) {
    std::string why = GoExperiments::playerKindError(kind);
    ExperimentModes::refuse(mode, "no player can be built for the kind '" + kind + "'" +
                                      (why.empty() ? std::string() : ": " + why) + "; no game is played");
    return nullptr;
  }
  // For example, kind "InnerMCGoPlayer" with label "fast" is displayed as "InnerMCGoPlayer_fast",
  // and with an empty label as just "InnerMCGoPlayer".
  displayName = label.empty() ? kind : kind + "_" + label;
  return factory;
}

std::unique_ptr<InnerMCGoPlayer> ExperimentPlayers::buildSearchPlayer(const char* mode, int argc, char** argv)
{
  std::string name;
  // The factory is owned here and destroyed on every return path; only the player it creates
  // leaves this function.
  std::unique_ptr<GoPlayerFactory> factory(buildFactory(mode, argc, argv, "InnerMCGoPlayer", name));
  if (!factory)
    return nullptr;
  // The extra check runs only when the factory really is the tree-search factory; any other
  // factory moves straight on to player creation.
  if (auto* treeSearch = dynamic_cast<InnerMCGoPlayerFactory*>(factory.get())) {
    const std::string refused = treeSearch->configurationError();
    if (!refused.empty()) {
      ExperimentModes::refuse(mode, refused);
      return nullptr;
    }
  }
  std::unique_ptr<GoPlayer> player(factory->createPlayer());
  auto* searcher = dynamic_cast<InnerMCGoPlayer*>(player.get());
  if (!searcher) {
    ExperimentModes::refuse(mode, "the player builder gives no tree-search player");
    return nullptr;
  }
  // The player is released from the GoPlayer pointer before it is wrapped as InnerMCGoPlayer, so
  // exactly one owner deletes it.
  player.release();
  return std::unique_ptr<InnerMCGoPlayer>(searcher);
}

std::string ExperimentPlayers::childNotStarted(const std::string& engine, const std::string& cause)
{
  return "the child engine " + engine + " did not start (" + cause + "); no game is played";
}

bool ExperimentPlayers::checkChildStarted(const char* mode, GTPGoPlayer& child)
{
  // The child is launched before the check, so hasFailed reflects this start attempt. The failure
  // cause reported is the child's own.
  child.launch();
  if (child.hasFailed())
    return ExperimentModes::refuse(mode, childNotStarted(child.getName(), child.failureCause()));
  GoTools::print("Gnugo connected!\n");
  return true;
}

} // namespace Zelk
