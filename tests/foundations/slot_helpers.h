// Test helpers: threads that hold a registry slot and run work on request, and a runner of
// checks in a fresh process (static pools and registry as start-up leaves them).
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "foundations/threadsmanagement_zk.h"

namespace ZelkTest {

// A thread registered in the next registry slot (registration under threadsMutex, as the
// workers of a search do); it runs the functions given to run() one at a time, synchronously.
// Create SlotWorkers one after the other after ThreadsManagement::reset(): slots 1, 2, 3, ...
class SlotWorker
{
public:
  SlotWorker()
  {
    thread_ = std::thread([this] { loop(); });
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return slot_ >= 0; });
  }
  ~SlotWorker()
  {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  SlotWorker(const SlotWorker&) = delete;
  SlotWorker& operator=(const SlotWorker&) = delete;

  int slot() const { return slot_; }

  // Runs f in the worker thread and waits for it.
  void run(std::function<void()> f)
  {
    std::unique_lock<std::mutex> lock(m_);
    task_ = std::move(f);
    cv_.notify_all();
    cv_.wait(lock, [this] { return !task_; });
  }

private:
  void loop()
  {
    {
      std::lock_guard<std::mutex> registry(Zelk::ThreadsManagement::threadsMutex);
      Zelk::ThreadsManagement::addThread();
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      slot_ = Zelk::ThreadsManagement::getNumThread();
    }
    cv_.notify_all();
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || bool(task_); });
      if (task_) {
        task_();
        task_ = nullptr;
        cv_.notify_all();
        continue;
      }
      if (stop_)
        return;
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::function<void()> task_;
  bool stop_ = false;
  int slot_ = -1;
  std::thread thread_;
};

} // namespace ZelkTest

// Runs body in a freshly started copy of the test binary (gtest's threadsafe death-test style
// re-executes the binary): static state is as start-up leaves it. body returns true on success.
#define ZK_IN_FRESH_PROCESS(...)                                                                   \
  do {                                                                                             \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                               \
    EXPECT_EXIT(std::exit((__VA_ARGS__)() ? 0 : 1), ::testing::ExitedWithCode(0), "");            \
  } while (0)
