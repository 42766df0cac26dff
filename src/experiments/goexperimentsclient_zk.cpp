// The "client" mode: this process becomes a worker of a master's distributed search.
#include <memory>
#include <string>

#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "players/goplayer_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/parallelizedzelkclient_zk.h"
#include "search/parallelizedzelkserver_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

// Reads the connection and search options and checks each one, refusing at the first that fails.
// It then builds a tree-search player and runs it as a worker of the given master.
bool GoExperiments::client(int argc, char** argv)
{
  const char* const word = "client";
  double komi = 7.5;
  int randomMode = 7;
  std::string host = "localhost";
  int port = clusterDefaultPort;
  int nbMovesByJob = 10000;
  findDoubleOption(argc, argv, "komi", komi);
  findIntOption(argc, argv, "randomMode", randomMode);
  findStringOption(argc, argv, "serverHostName", host);
  findIntOption(argc, argv, "serverPort", port);
  findIntOption(argc, argv, "stopAfterNbSimulations", nbMovesByJob);
  // The port is checked before anything else is read, and portError supplies the refusal text.
  if (const std::string refusedPort = ZelkServer::portError(port); !refusedPort.empty())
    return ExperimentModes::refuse(word, refusedPort);
  double masterSilence = ZelkClient::masterSilenceDefault;
  findDoubleOption(argc, argv, "masterSilence", masterSilence);
  // Written negated so that a NaN value is refused as well.
  if (!(masterSilence >= 1 && masterSilence <= 3600))
    return ExperimentModes::refuse(word, "option masterSilence: must be from 1 to 3600 seconds");
  int useServer = 0;
  // Only a useServer that is given and nonzero is refused; useServer 0 passes.
  if (findIntOption(argc, argv, "useServer", useServer) && useServer != 0)
    return ExperimentModes::refuse(word, "option useServer: a worker joins a master and serves no workers itself");

  // The worker searches with the player the builder makes of the options, checked as GTP would.
  std::string refused = playerConfigurationError(argc, argv);
  // The search settings are checked only once the player options pass, so exactly one error is
  // reported.
  if (refused.empty())
    refused = SearchSettings::configurationError();
  if (!refused.empty())
    return ExperimentModes::refuse(word, refused);
  std::string label;
  std::unique_ptr<GoPlayerFactory> factory(createPlayerFactory(argc, argv, "InnerMCGoPlayer", label));
  // The options may make the factory build another kind of player; a null cast means it is not a
  // tree search.
  auto* treeSearch = dynamic_cast<InnerMCGoPlayerFactory*>(factory.get());
  if (!treeSearch)
    return ExperimentModes::refuse(word, "the worker needs a tree-search player (player!=0)");
  refused = treeSearch->configurationError();
  if (!refused.empty())
    return ExperimentModes::refuse(word, refused);
  // created owns the player for the whole function. The worker, declared later, is destroyed
  // first, so the pointer it holds stays valid.
  std::unique_ptr<GoPlayer> created(factory->createPlayer());
  auto* player = dynamic_cast<InnerMCGoPlayer*>(created.get());
  if (!player)
    return ExperimentModes::refuse(word, "the worker needs a tree-search player (player!=0)");
  // The same komi goes to the player and to the worker.
  player->setKomi(komi);
  ZelkClient worker(host, port, komi, randomMode, nbMovesByJob, player);
  worker.setMasterSilence(masterSilence);
  return worker.start(); // returns only when the handshake fails
}

} // namespace Zelk
