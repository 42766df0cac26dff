// The cluster options at start-up: their check, and the builder's step that gives a factory the
// master's server.
#include <memory>
#include <vector>
#include <string>

#include "foundations/goexperimentsoptions_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/parallelizedzelkclient_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace Zelk::GoExperiments {

std::string clusterConfigurationError(int argc, char** argv)
{
  // The cluster's numbers are read on every run, so that a mistyped one is refused while useServer
  // is still off too.
  for (const char* number : {"serverPort", "typeOfComputation", "bufferSizeForEachMachine", "nbSimulationsByNodeServer"})
    intOption(argc, argv, number, 0);
  doubleOption(argc, argv, "masterSilence", 0);
  if (intOption(argc, argv, "useServer", 0) == 0)
    return "";
  const int port = intOption(argc, argv, "serverPort", clusterDefaultPort);
  if (std::string error = ZelkServer::portError(port); !error.empty())
    return error;
  const std::string bindAddress = stringOption(argc, argv, "serverBindAddress", "127.0.0.1");
  if (std::string error = ZelkServer::bindAddressError(bindAddress); !error.empty())
    return error;
  const int type = intOption(argc, argv, "typeOfComputation", 2);
  if (type < 1 || type > 3)
    return refusal("typeOfComputation", "must be 1, 2 or 3");
  const int buffer = intOption(argc, argv, "bufferSizeForEachMachine", 2);
  if (buffer < 1 || buffer > maxBufferSizeForEachMachine)
    return refusal("bufferSizeForEachMachine", "must be from 1 to 999");
  // The board size can change during a game: every answer must fit on the largest board.
  if (!playoutCountFitsOneAnswer(intOption(argc, argv, "nbSimulationsByNodeServer", 1), 19, 19))
    return refusal("nbSimulationsByNodeServer", "must be at least 1 and small enough for a 19x19 answer to fit "
                                                 "one message (at most 707)");
  const double silence = doubleOption(argc, argv, "masterSilence", ZelkClient::masterSilenceDefault);
  if (!(silence >= 1 && silence <= 3600))
    return refusal("masterSilence", "must be from 1 to 3600 seconds");
  if (type != 3 && intOption(argc, argv, "useNewTrainOneGame", 0) != 0)
    return refusal("typeOfComputation", "types 1 and 2 act inside the synchronous simulation scheme only "
                                        "(useNewTrainOneGame 0); type 3 acts in every scheme");
  return "";
}

void setUpClusterServer(int argc, char** argv, InnerMCGoPlayerFactory& factory)
{
  // The servers and pools live until the process ends: every player of the factory and its
  // clones keep pointers to them.
  static std::vector<std::unique_ptr<MachinesPool>> pools;
  static std::vector<std::unique_ptr<ZelkServer>> servers;

  const int nbChildsAlreadyDone = intOption(argc, argv, "nbChildsAlreadyDone", 0);
  const int bufferSize = intOption(argc, argv, "bufferSizeForEachMachine", 2);
  const int adding = intOption(argc, argv, "addingOwnSimulations", 1000);
  const int multiplying = intOption(argc, argv, "multiplyingOwnSimulations", 0);
  const int useSimple = intOption(argc, argv, "useSimpleServerVersion", 0);
  const int nbSimulationsByNodeServer = intOption(argc, argv, "nbSimulationsByNodeServer", 1);
  const int type = intOption(argc, argv, "typeOfComputation", 2);
  if (intOption(argc, argv, "useServer", 0) == 0)
    return;
  const int port = intOption(argc, argv, "serverPort", clusterDefaultPort);
  std::string bindAddress = "127.0.0.1";
  findStringOption(argc, argv, "serverBindAddress", bindAddress);
  pools.push_back(std::make_unique<MachinesPool>());
  servers.push_back(std::make_unique<ZelkServer>(port, pools.back().get(), nbChildsAlreadyDone, bufferSize,
                                                 nbSimulationsByNodeServer, type, bindAddress));
  // Workers speak at least once per silence bound (the one they are given too): a registration
  // silent for a few bounds is dead.
  const double silence = doubleOption(argc, argv, "masterSilence", ZelkClient::masterSilenceDefault);
  servers.back()->setRegistrationExpiry(ZelkServer::silenceBoundsBeforeDrop * silence);
  factory.setServer(servers.back().get());
  factory.setServerParameters(adding, multiplying, useSimple);
}

} // namespace Zelk::GoExperiments
