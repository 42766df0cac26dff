// UnitTests of the cluster's master side: the server test that hands out jobs of the empty board.
#include <arpa/inet.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace Zelk {

bool UnitTests::testServer(int argc, char** argv)
{
  const char* const mode = "testServer";
  int port = clusterDefaultPort;
  std::string bindAddress = "127.0.0.1";
  GoExperiments::findIntOption(argc, argv, "serverPort", port);
  GoExperiments::findStringOption(argc, argv, "serverBindAddress", bindAddress);
  in_addr parsed;
  if (port < 1 || port > 65535)
    return ExperimentModes::refuse(mode, "option serverPort: must be from 1 to 65535");
  if (inet_pton(AF_INET, bindAddress.c_str(), &parsed) != 1)
    return ExperimentModes::refuse(mode, "option serverBindAddress: must be a dotted IPv4 address (127.0.0.1, "
                                         "0.0.0.0 or one interface's)");
  ExperimentModes::useBoardSize(9);
  MachinesPool pool;
  ZelkServer server(port, &pool, 0, 2, 1, 2, bindAddress);
  if (!server.isSocketOpen()) {
    GoTools::print("server cant be initialized\n");
    return false;
  }
  const Goban empty(9, 9);
  // A type-2 job: s16 1 (a job, not a stop), then the key.
  std::vector<unsigned char> job(2 + encodedGobanKeySize(int(empty.getGobanKey().size())));
  writeShortToMessage(1, job.data());
  encodeGobanKey(empty.getGobanKey(), job.data() + 2);
  for (;;) {
    GoTools::print("server waiting\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!server.listenAndGetMessage() || !pool.isRoomLeft())
      continue;
    GoTools::print("room left\n");
    int machine = -1;
    const sockaddr_in address = pool.addJob(empty.getGobanKey(), 0, &machine);
    if (machine >= 0)
      server.sendMsg(reinterpret_cast<const char*>(job.data()), int(job.size()), address, true);
  }
}

} // namespace Zelk
