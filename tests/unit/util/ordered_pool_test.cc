#include "util/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace verstamp {
namespace {

// Lets the test decide when each job may finish: job i waits until its turn
// comes in the order given.
class FinishingOrder {
 public:
  explicit FinishingOrder(std::vector<int> order) : order_(std::move(order)) {}

  void WaitForTurn(int job) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [&] { return next_ < order_.size() && order_[next_] == job; });
  }
  void Done() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++next_;
    }
    turn_changed_.notify_all();
  }

 private:
  std::vector<int> order_;
  std::size_t next_ = 0;
  std::mutex mutex_;
  std::condition_variable turn_changed_;
};

struct PoolCase {
  const char* what;
  std::size_t threads;
  std::size_t max_waiting;
  std::vector<int> finishing_order;
};

TEST(OrderedPool, DeliversInSubmissionOrderWhateverOrderJobsFinishIn) {
  const PoolCase cases[] = {
      {"reverse", 8, 8, {7, 6, 5, 4, 3, 2, 1, 0}},
      {"in order", 8, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"first last", 4, 4, {1, 2, 3, 0}},
      {"interleaved", 3, 6, {1, 0, 3, 2, 5, 4}},
      {"one thread", 1, 4, {0, 1, 2, 3}},
      {"no thread: each job inside Submit", 0, 1, {0, 1, 2}},
  };
  for (const PoolCase& c : cases) {
    FinishingOrder finishing(c.finishing_order);
    std::vector<int> delivered;
    std::atomic<int> running = 0;
    std::atomic<int> most_running = 0;
    {
      OrderedPool<int> pool(c.threads, c.max_waiting,
                            [&](int&& result) { delivered.push_back(result); });
      for (int job = 0; job < static_cast<int>(c.finishing_order.size()); ++job) {
        pool.Submit([&, job] {
          const int now = ++running;
          int seen = most_running;
          while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
          }
          finishing.WaitForTurn(job);
          --running;
          finishing.Done();
          return job;
        });
      }
      pool.Finish();
    }
    std::vector<int> expected(c.finishing_order.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
    EXPECT_EQ(delivered, expected) << c.what;
    EXPECT_LE(most_running, std::max<int>(1, static_cast<int>(c.threads))) << c.what;
  }
}

TEST(OrderedPool, NeverHoldsMoreThanItsBound) {
  // The first job holds the front for a while: the others finish but cannot
  // be delivered, and the pool must stop taking jobs at its bound.
  std::atomic<bool> release_first = false;
  std::vector<int> delivered;
  std::size_t submitted = 0;
  std::size_t most_undelivered = 0;
  OrderedPool<int> pool(4, 3, [&](int&& result) { delivered.push_back(result); });
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release_first = true;
  });
  for (int job = 0; job < 8; ++job) {
    pool.Submit([&, job] {
      while (job == 0 && !release_first) std::this_thread::yield();
      return job;
    });
    ++submitted;
    most_undelivered = std::max(most_undelivered, submitted - delivered.size());
  }
  pool.Finish();
  releaser.join();
  EXPECT_LE(most_undelivered, 3u);
  EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace verstamp
