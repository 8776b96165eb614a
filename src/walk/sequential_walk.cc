#include "walk/sequential_walk.h"

#include <cassert>
#include <utility>

#include "walk/stamp_as_job.h"

namespace verstamp {
namespace {

class InOrderSink final : public WalkSink {
 public:
  InOrderSink(const WalkHandlers& handlers, ReleaseWait* release_wait, DescriptorBudget* budget)
      : handlers_(handlers), release_wait_(release_wait), budget_(budget) {}

  DescriptorPlace TakeDescriptorPlace() override {
    if (budget_ == nullptr) return DescriptorPlace();
    budget_->TakeBeyond();
    return DescriptorPlace(budget_);
  }
  void Unwalked(const NativeString& path, const NativeString& reason) override {
    handlers_.unwalked(path, reason);
  }
  void Found(FoundRepository found) override { StampAsJob(handlers_, std::move(found))(); }
  // Nothing is given away: the reports are made as the walk goes.
  void Entered(WalkSteps& /*steps*/) override {}
  void MovedOn(ReportSegment* /*next*/) override {
    assert(false && "a walk on one thread has a single segment");
  }
  ReleaseWait* release_wait() override { return release_wait_; }

 private:
  const WalkHandlers& handlers_;
  ReleaseWait* const release_wait_;
  DescriptorBudget* const budget_;
};

}  // namespace

void WalkInOrder(WalkSteps steps, const WalkHandlers& handlers, ReleaseWait* release_wait,
                 DescriptorBudget* budget) {
  InOrderSink sink(handlers, release_wait, budget);
  TakeSteps(std::move(steps), sink);
}

}  // namespace verstamp
