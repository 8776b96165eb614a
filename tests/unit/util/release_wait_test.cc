#include "util/release_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace verstamp {
namespace {

// Long enough for a waiting thread to be seen still waiting.
constexpr std::chrono::milliseconds kSettle(100);

TEST(ReleaseWait, NothingToWaitForWithoutAnotherJobRunning) {
  ReleaseWait nothing_runs;
  EXPECT_FALSE(nothing_runs.WalkAwaitsRelease());
  ReleaseWait one_job;
  one_job.JobBegins();
  EXPECT_FALSE(one_job.JobAwaitsRelease());
  one_job.JobEnds();
  EXPECT_FALSE(one_job.WalkAwaitsRelease());
}

TEST(ReleaseWait, AStepWaitsUntilAnotherJobHasEnded) {
  for (const bool by_job : {true, false}) {
    ReleaseWait wait;
    wait.JobBegins();  // the other job
    if (by_job) wait.JobBegins();
    std::atomic<bool> returned = false;
    bool waited = false;
    std::thread step([&] {
      waited = by_job ? wait.JobAwaitsRelease() : wait.WalkAwaitsRelease();
      returned = true;
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(returned) << (by_job ? "job" : "walk");
    wait.JobEnds();
    step.join();
    EXPECT_TRUE(waited) << (by_job ? "job" : "walk");
  }
}

TEST(ReleaseWait, AJobThatWaitsItselfIsNothingToWaitFor) {
  // Two jobs, one waiting for the other: when the other is short too, no
  // job is left that would end, and it goes on without waiting. (The walk
  // would wait for it: it is running.)
  ReleaseWait wait;
  wait.JobBegins();
  wait.JobBegins();
  std::atomic<bool> returned = false;
  bool waited = false;
  std::thread first([&] {
    waited = wait.JobAwaitsRelease();
    returned = true;
  });
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(wait.JobAwaitsRelease());
  EXPECT_FALSE(returned);
  wait.JobEnds();
  first.join();
  EXPECT_TRUE(waited);
}

TEST(RetryAfterRelease, TakesTheStepAgainOnlyWhenExhaustedAndAnotherJobEnded) {
  const struct {
    const char* what;
    bool first_exhausted;
    bool with_wait;
    bool another_job;
    int calls;
  } cases[] = {
      {"exhausted, another job ends", true, true, true, 2},
      {"exhausted, no other job", true, true, false, 1},
      {"exhausted, no wait to ask", true, false, false, 1},
      {"not exhausted", false, true, true, 1},
  };
  for (const auto& c : cases) {
    ReleaseWait wait;
    wait.JobBegins();  // the step's own job
    if (c.another_job) wait.JobBegins();
    std::thread other_job([&] {
      if (!c.another_job) return;
      std::this_thread::sleep_for(kSettle);
      wait.JobEnds();
    });
    int calls = 0;
    // Each call answers with its number; the first one is exhausted or not.
    const int last = RetryAfterRelease(
        c.with_wait ? &wait : nullptr, [&] { return ++calls; },
        [&](int call) { return call == 1 && c.first_exhausted; });
    other_job.join();
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(last, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace verstamp
