// ThreadsManagement (threadsmanagement_zk.h): registration and the failure path of the lookup.
#include "foundations/threadsmanagement_zk.h"

namespace Zelk {

void ThreadsManagement::addThread()
{
  ZK_ASSERT(nbThreads<9);
  const int n = nbThreads.load(std::memory_order_relaxed);
  threadIds[n] = pthread_self();
  nbThreads.store(n + 1, std::memory_order_release);
}

void ThreadsManagement::reset()
{
  nbThreads.store(0, std::memory_order_relaxed);
  addThread();
}

void ThreadsManagement::unregisteredThread()
{
  // The condition text "0" is the one the assertion names for an unregistered thread.
  ::Zelk::assertionFailed("0", "thread not registered in ThreadsManagement", __FILE__, __LINE__,
                          "static int Zelk::ThreadsManagement::getNumThread()");
}

} // namespace Zelk
