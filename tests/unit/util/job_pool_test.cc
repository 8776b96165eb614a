#include "util/job_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace verstamp {
namespace {

TEST(JobPool, RunsEveryJobOnItsThreadsBeforeItIsGone) {
  const struct {
    std::size_t threads, max_waiting;
  } cases[] = {{0, 1}, {1, 1}, {1, 8}, {4, 2}, {16, 16}};
  for (const auto& c : cases) {
    std::mutex mutex;
    std::vector<int> started;
    std::atomic<int> running = 0;
    std::atomic<int> most_running = 0;
    std::atomic<int> on_caller = 0;
    const std::thread::id caller = std::this_thread::get_id();
    {
      JobPool pool(c.threads, c.max_waiting);
      for (int job = 0; job < 40; ++job) {
        pool.Give([&, job] {
          {
            const std::lock_guard<std::mutex> lock(mutex);
            started.push_back(job);
          }
          const int now = ++running;
          int seen = most_running;
          while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
          }
          if (std::this_thread::get_id() == caller) ++on_caller;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          --running;
        });
      }
    }
    ASSERT_EQ(started.size(), 40u) << c.threads << " threads";
    // One thread takes them in the order given (several race for the lock
    // once they have taken them).
    if (c.threads <= 1) {
      EXPECT_TRUE(std::is_sorted(started.begin(), started.end())) << c.threads << " threads";
    }
    EXPECT_LE(most_running, std::max<int>(1, static_cast<int>(c.threads)));
    EXPECT_EQ(on_caller, c.threads == 0 ? 40 : 0) << c.threads << " threads";
  }
}

TEST(JobPool, GiveWaitsWhileTheBoundIsReached) {
  // The one thread is held by the first job: two more may wait, and the
  // fourth Give must wait until the first job lets go.
  std::atomic<bool> release = false;
  std::atomic<int> given = 0;
  JobPool pool(1, 2);
  pool.Give([&] {
    while (!release) std::this_thread::yield();
  });
  std::thread giver([&] {
    for (int job = 0; job < 3; ++job) {
      pool.Give([] {});
      ++given;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(given, 2);
  release = true;
  giver.join();
  EXPECT_EQ(given, 3);
}

}  // namespace
}  // namespace verstamp
