#include "app/parallelism.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

constexpr std::size_t kUnbounded = 1 << 20;
// Each walking thread's share of the descriptor budget.
constexpr std::size_t kBudget = 32;

TEST(ChooseParallelism, JobsAndThreadsWithinTheLimits) {
  const struct {
    const char* name;
    std::optional<int> asked;
    ParallelismLimits limits;
    std::size_t jobs, threads, descriptors;
  } cases[] = {
      {"one per processor", std::nullopt, {15, 1024, kUnbounded}, 15, 8, 8 * kBudget},
      {"as asked", 4, {15, 1024, kUnbounded}, 4, 4, 4 * kBudget},
      {"one job walks on the calling thread", 1, {15, 1024, kUnbounded}, 1, 0, 0},
      // (1024 - 64) / 14 = 68 jobs; the 484 they leave buy seven threads of
      // 32, each counted twice.
      {"more than the descriptors allow", 200, {15, 1024, kUnbounded}, 68, 7, 7 * kBudget},
      {"few descriptors: one job", std::nullopt, {15, 70, kUnbounded}, 1, 0, 0},
      {"fewer descriptors than are reserved", std::nullopt, {15, 5, kUnbounded}, 1, 0, 0},
      // 400 descriptors: (400 - 64) / 14 = 24 jobs at most; 16 jobs leave
      // 224, three threads of 32.
      {"ulimit -n 400", 16, {15, 400, kUnbounded}, 16, 3, 3 * kBudget},
      // A job takes two of the user's processes; half are left to the user.
      {"ulimit -u 20", 16, {15, 1024, 20}, 5, 5, 5 * kBudget},
      {"ulimit -u 3", 16, {15, 1024, 3}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const WalkSettings walk = ChooseParallelism(c.asked, c.limits);
    EXPECT_EQ(walk.jobs, c.jobs) << c.name;
    EXPECT_EQ(walk.threads, c.threads) << c.name;
    EXPECT_EQ(walk.descriptors, c.descriptors) << c.name;
    EXPECT_EQ(walk.window, c.jobs > 1 ? 256u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace verstamp
