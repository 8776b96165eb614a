#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "walk/descriptor_budget.h"
#include "walk/walker_census.h"

namespace verstamp {
namespace {

TEST(DescriptorBudget, ThreadsTakingPlacesAtOnceStayWithinTheLimit) {
  constexpr std::size_t kLimit = 5;
  std::atomic<std::size_t> rooms{0};
  DescriptorBudget budget(kLimit, [&] { ++rooms; });
  std::atomic<std::size_t> held{0};
  std::atomic<std::size_t> most{0};
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&] {
      for (int round = 0; round < 20000; ++round) {
        if (!budget.TryTake()) continue;
        const std::size_t now = ++held;
        std::size_t seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        --held;
        budget.GiveBack();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(most.load(), kLimit);
  EXPECT_EQ(budget.taken(), 0u);
}

TEST(DescriptorBudget, RoomIsMadeWhenTheCountFallsBelowTheLimit) {
  std::size_t rooms = 0;
  DescriptorBudget budget(2, [&] { ++rooms; });
  EXPECT_TRUE(budget.TryTake());
  EXPECT_TRUE(budget.TryTake());
  EXPECT_FALSE(budget.TryTake());
  // The earliest walk takes places beyond the limit ...
  budget.TakeBeyond();
  EXPECT_EQ(budget.taken(), 3u);
  // ... which give no room back while the count stays at the limit.
  budget.GiveBack();
  EXPECT_EQ(rooms, 0u);
  EXPECT_FALSE(budget.TryTake());
  budget.GiveBack();
  EXPECT_EQ(rooms, 1u);
  EXPECT_TRUE(budget.TryTake());
  {
    // A place is given back when it is dropped.
    const DescriptorPlace place(&budget);
  }
  EXPECT_EQ(budget.taken(), 1u);
  EXPECT_EQ(rooms, 2u);
}

TEST(DescriptorBudget, NoLimitWhenZero) {
  DescriptorBudget budget(0, [] {});
  for (int place = 0; place < 1000; ++place) ASSERT_TRUE(budget.TryTake());
}

TEST(WalkerCensus, TheCallingThreadWalksOnlyWhenEveryWalkerWaits) {
  using Wait = WalkerCensus::Wait;
  const struct {
    std::size_t walkers;
    std::vector<Wait> waits;
    bool all_wait;
  } cases[] = {
      {1, {}, false},
      {1, {Wait::kForRoom}, true},
      {1, {Wait::kForDescriptor}, true},
      {3, {Wait::kForRoom, Wait::kForRoom}, false},
      {3, {Wait::kForRoom, Wait::kForDescriptor, Wait::kForRoom}, true},
      {3, {Wait::kForDescriptor, Wait::kForDescriptor, Wait::kForDescriptor}, true},
  };
  for (const auto& c : cases) {
    WalkerCensus census;
    census.set_walkers(c.walkers);
    bool last = false;
    for (const Wait wait : c.waits) last = census.BeginWaiting(wait);
    // The thread whose wait makes it "every one" says so, so the calling
    // thread looks again.
    EXPECT_EQ(last, c.all_wait) << c.walkers << " walkers, " << c.waits.size() << " waiting";
    EXPECT_EQ(census.CallingThreadWalks(true), c.all_wait);
    // A first segment a thread walks needs nobody to step in.
    EXPECT_FALSE(census.CallingThreadWalks(false));
    if (c.waits.empty()) continue;
    census.EndWaiting(c.waits.front());
    EXPECT_FALSE(census.CallingThreadWalks(true));
  }
}

}  // namespace
}  // namespace verstamp
