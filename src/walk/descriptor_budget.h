#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <functional>
#include <limits>
#include <utility>

namespace verstamp {

// The directories the walking threads hold open together. A place is taken
// before a directory is opened and given back once it is closed, so a
// thread that takes its place within the limit never takes the count past
// it, however many threads take places at once. Only the walk earliest in
// the walk's order takes places beyond the limit, one for each directory on
// its way down, as a walk on one thread would: a deep tree is walked, not
// cut short for want of descriptors.
class DescriptorBudget {
 public:
  // `room_made` is called when a place given back brings the count below
  // the limit, for the threads that wait for one; no limit when 0.
  DescriptorBudget(std::size_t limit, std::function<void()> room_made)
      : limit_(limit > 0 ? limit : std::numeric_limits<std::size_t>::max()),
        room_made_(std::move(room_made)) {}

  // Takes a place if one is left within the limit.
  bool TryTake() {
    std::size_t taken = taken_.load(std::memory_order_relaxed);
    while (taken < limit_) {
      if (taken_.compare_exchange_weak(taken, taken + 1, std::memory_order_relaxed)) return true;
    }
    return false;
  }

  // Takes a place whatever the count: for the walk earliest in order.
  void TakeBeyond() { taken_.fetch_add(1, std::memory_order_relaxed); }

  void GiveBack() {
    const std::size_t before = taken_.fetch_sub(1, std::memory_order_relaxed);
    assert(before > 0);
    // Only a place that brings the count below the limit makes room; the
    // count must pass through the limit to get there, so waiters miss none.
    if (before == limit_) room_made_();
  }

  std::size_t taken() const { return taken_.load(std::memory_order_relaxed); }
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  const std::function<void()> room_made_;
  std::atomic<std::size_t> taken_{0};
};

// A place in a DescriptorBudget, given back when dropped; with no budget,
// nothing is counted.
class DescriptorPlace {
 public:
  DescriptorPlace() = default;
  explicit DescriptorPlace(DescriptorBudget* budget) : budget_(budget) {}
  ~DescriptorPlace() {
    if (budget_ != nullptr) budget_->GiveBack();
  }
  DescriptorPlace(const DescriptorPlace&) = delete;
  DescriptorPlace& operator=(const DescriptorPlace&) = delete;
  DescriptorPlace(DescriptorPlace&& other) noexcept
      : budget_(std::exchange(other.budget_, nullptr)) {}
  DescriptorPlace& operator=(DescriptorPlace&& other) noexcept {
    if (this != &other) {
      if (budget_ != nullptr) budget_->GiveBack();
      budget_ = std::exchange(other.budget_, nullptr);
    }
    return *this;
  }

 private:
  DescriptorBudget* budget_ = nullptr;
};

}  // namespace verstamp
