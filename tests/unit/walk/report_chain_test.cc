#include "walk/report_chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace verstamp {
namespace {

// Reports that say which they are when made.
struct Made {
  std::vector<std::string> names;
  std::shared_ptr<PendingReport> Report(const std::string& name, bool ready = true) {
    return std::make_shared<PendingReport>(
        PendingReport{[this, name] { names.push_back(name); }, ready});
  }
};

// Begins the chain with one step and claims its first segment.
ReportSegment* BeginAndClaim(ReportChain& chain) {
  chain.Begin(WalkSteps(1));
  WalkSteps steps;
  ReportSegment* const first = chain.ClaimEarliest(steps);
  EXPECT_EQ(steps.size(), 1u);
  return first;
}

// A chain whose first segment gave a subdirectory away: `first`, the given
// segment, claimed by another thread, and `rest`, what `first`'s thread
// walks after it.
struct SplitChain {
  explicit SplitChain(std::size_t window) : chain(window) {
    first = BeginAndClaim(chain);
    rest = chain.Split(first, WalkStep{});
    WalkSteps steps;
    given = chain.ClaimEarliest(steps);
  }
  ReportChain chain;
  ReportSegment* first = nullptr;
  ReportSegment* given = nullptr;
  ReportSegment* rest = nullptr;
};

// Makes every ready report in front, as the calling thread does.
ReportChain::Front MakeReady(ReportChain& chain) {
  bool dropped = false;
  ReportChain::Front front = chain.LookAtFront(dropped);
  while (front == ReportChain::Front::kReportReady) {
    chain.TakeReport()->report();
    front = chain.LookAtFront(dropped);
  }
  return front;
}

TEST(ReportChain, ReportsComeInTheWalksOrderAcrossSplits) {
  Made made;
  ReportChain chain(16);
  ReportSegment* const first = BeginAndClaim(chain);
  chain.Add(first, made.Report("a"));
  // `first` gives a subdirectory away: what it walks after that comes after
  // the given subtree, which comes after what `first` walks now.
  ReportSegment* const rest = chain.Split(first, WalkStep{});
  WalkSteps steps;
  ReportSegment* const given = chain.ClaimEarliest(steps);
  EXPECT_EQ(steps.size(), 1u);
  chain.Add(rest, made.Report("d"));
  chain.Add(given, made.Report("c"));
  chain.Add(first, made.Report("b"));
  EXPECT_EQ(MakeReady(chain), ReportChain::Front::kWalked);
  EXPECT_EQ(made.names, (std::vector<std::string>{"a", "b"}));
  chain.Finish(first);
  chain.Finish(given);
  chain.Finish(rest);
  EXPECT_EQ(MakeReady(chain), ReportChain::Front::kDone);
  EXPECT_EQ(made.names, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(chain.waiting_reports(), 0u);
}

TEST(ReportChain, AReportWaitsForTheOnesBeforeIt) {
  Made made;
  ReportChain chain(16);
  ReportSegment* const first = BeginAndClaim(chain);
  const std::shared_ptr<PendingReport> pending = made.Report("a", false);
  chain.Add(first, pending);
  chain.Add(first, made.Report("b"));
  EXPECT_EQ(MakeReady(chain), ReportChain::Front::kReportPending);
  EXPECT_TRUE(made.names.empty());
  pending->ready = true;
  EXPECT_EQ(MakeReady(chain), ReportChain::Front::kWalked);
  EXPECT_EQ(made.names, (std::vector<std::string>{"a", "b"}));
}

TEST(ReportChain, TheWindowBoundsWhatWaits) {
  Made made;
  SplitChain split(2);
  ReportChain& chain = split.chain;
  // A later segment has room while fewer than the window wait in all ...
  chain.Add(split.given, made.Report("given"));
  EXPECT_TRUE(chain.HasRoom(split.rest));
  chain.Add(split.rest, made.Report("rest"));
  EXPECT_FALSE(chain.HasRoom(split.given));
  EXPECT_FALSE(chain.HasRoom(split.rest));
  // ... and the first while it holds fewer than the window itself, so its
  // thread goes on whatever the later ones hold.
  EXPECT_TRUE(chain.HasRoom(split.first));
  chain.Add(split.first, made.Report("first"));
  chain.Add(split.first, made.Report("first"));
  EXPECT_FALSE(chain.HasRoom(split.first));
  MakeReady(chain);
  EXPECT_TRUE(chain.HasRoom(split.first));
  EXPECT_FALSE(chain.HasRoom(split.rest));
}

TEST(ReportChain, AFinishedSegmentLeavesOnceNothingOfItIsToCome) {
  Made made;
  SplitChain split(16);
  ReportChain& chain = split.chain;
  // Not first and empty: gone at once; `rest` follows `first` directly.
  chain.Finish(split.given);
  EXPECT_TRUE(chain.IsEarliestWalked(split.first));
  EXPECT_FALSE(chain.IsEarliestWalked(split.rest));
  chain.Add(split.first, made.Report("a"));
  chain.Finish(split.first);
  // Finished, its report still waits in front.
  EXPECT_TRUE(chain.IsFirst(split.first));
  EXPECT_TRUE(chain.IsEarliestWalked(split.rest));
  bool dropped = false;
  ASSERT_EQ(chain.LookAtFront(dropped), ReportChain::Front::kReportReady);
  EXPECT_FALSE(dropped);
  chain.TakeReport()->report();
  EXPECT_EQ(chain.LookAtFront(dropped), ReportChain::Front::kWalked);
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(chain.IsFirst(split.rest));
}

TEST(ReportChain, AnUnclaimedSegmentInFrontIsSaidSo) {
  ReportChain chain(16);
  chain.Begin(WalkSteps(1));
  bool dropped = false;
  EXPECT_EQ(chain.LookAtFront(dropped), ReportChain::Front::kUnclaimed);
  EXPECT_EQ(chain.unclaimed(), 1u);
  WalkSteps steps;
  ReportSegment* const first = chain.ClaimEarliest(steps);
  chain.Split(first, WalkStep{});
  chain.Finish(first);
  // The given segment is first now, and no thread has claimed it.
  EXPECT_EQ(chain.LookAtFront(dropped), ReportChain::Front::kUnclaimed);
  EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace verstamp
