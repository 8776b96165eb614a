#pragma once

#include <cassert>
#include <cstddef>

namespace verstamp {

// Which walking threads wait, and why: the one rule by which the calling
// thread steps in. A walking thread may wait for room for a report, which
// only the calling thread's reports make, or for a descriptor, which only
// a thread walking earlier gives back. When every one of them waits and no
// thread has claimed the first segment, nobody would ever walk it: the
// calling thread walks it itself.
class WalkerCensus {
 public:
  enum class Wait { kForRoom, kForDescriptor };

  // The walking threads there are; none wait when they change.
  void set_walkers(std::size_t walkers) {
    assert(waiting_for_room_ + waiting_for_descriptor_ == 0);
    walkers_ = walkers;
  }

  // Counts a thread that begins to wait. True when every walking thread now
  // waits: the calling thread must then look again, or it may wait forever.
  bool BeginWaiting(Wait wait) {
    ++Count(wait);
    assert(waiting_for_room_ + waiting_for_descriptor_ <= walkers_);
    return AllWait();
  }
  void EndWaiting(Wait wait) {
    assert(Count(wait) > 0);
    --Count(wait);
  }

  bool AnyWaits(Wait wait) const {
    return (wait == Wait::kForRoom ? waiting_for_room_ : waiting_for_descriptor_) > 0;
  }

  // Whether the calling thread is to walk the first segment.
  bool CallingThreadWalks(bool first_unclaimed) const { return first_unclaimed && AllWait(); }

 private:
  bool AllWait() const { return waiting_for_room_ + waiting_for_descriptor_ == walkers_; }
  std::size_t& Count(Wait wait) {
    return wait == Wait::kForRoom ? waiting_for_room_ : waiting_for_descriptor_;
  }

  std::size_t walkers_ = 0;
  std::size_t waiting_for_room_ = 0;
  std::size_t waiting_for_descriptor_ = 0;
};

}  // namespace verstamp
