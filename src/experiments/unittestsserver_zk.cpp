// UnitTests of the cluster's master side: the server test that hands out jobs of the empty board.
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
  // The port is checked first and the bind address only when the port passes, so only the first
  // error found is refused, and this happens before any socket opens.
  std::string refused = ZelkServer::portError(port);
  if (refused.empty())
    refused = ZelkServer::bindAddressError(bindAddress);
  if (!refused.empty())
    return ExperimentModes::refuse(mode, refused);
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
  // Endless loop: once a second it listens, and it hands out a job only when a message arrived and
  // the pool has room.
  for (;;) {
    GoTools::print("server waiting\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!server.listenAndGetMessage() || !pool.isRoomLeft())
      continue;
    GoTools::print("room left\n");
    int machine = -1;
    // addJob reports the chosen machine through machine; a negative index means none was chosen,
    // and only otherwise is the job sent to the returned address.
    const sockaddr_in address = pool.addJob(empty.getGobanKey(), 0, &machine);
    if (machine >= 0)
      server.sendMsg(reinterpret_cast<const char*>(job.data()), int(job.size()), address, true);
  }
}

} // namespace Zelk
