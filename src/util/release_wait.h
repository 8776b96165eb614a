#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace verstamp {

// Lets a step that found no descriptor or process left wait until a job
// ends and gives back what it held, rather than fail where one job at a
// time would not: the jobs running side by side and the walk draw on the
// same descriptors and the same processes of the user.
//
// A step waits only while another job runs that is not waiting itself: that
// one ends, so every wait ends. Without one, nothing the jobs hold is about
// to be given back, and the step fails as it would with one job.
class ReleaseWait {
 public:
  // Around each job; it ends once it has let go of everything it held.
  void JobBegins() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  void JobEnds() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      ++ends_;
    }
    ended_.notify_all();
  }

  // For a step of a running job, and for one of the walk: true once another
  // job has ended, and the step is to be tried again from its start; false
  // at once when no other job runs that is not waiting too.
  bool JobAwaitsRelease() { return Await(true); }
  bool WalkAwaitsRelease() { return Await(false); }

 private:
  bool Await(bool by_job) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t self = by_job ? 1 : 0;
    if (running_ <= waiting_ + self) return false;
    waiting_ += self;
    const std::uint64_t seen = ends_;
    ended_.wait(lock, [&] { return ends_ != seen; });
    waiting_ -= self;
    return true;
  }

  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t running_ = 0;
  std::size_t waiting_ = 0;  // running jobs that wait here
  std::uint64_t ends_ = 0;
};

// For a step of a job that may have no ReleaseWait (stamped alone, as the
// root is): false at once without one.
inline bool JobAwaitsRelease(ReleaseWait* release_wait) {
  return release_wait != nullptr && release_wait->JobAwaitsRelease();
}

// Takes a job's step, and takes it again from its start each time
// `is_exhausted` says it failed for want of a descriptor or a process and
// another job has since given some back (JobAwaitsRelease); what it gave
// the last time.
template <typename Step, typename Exhausted>
auto RetryAfterRelease(ReleaseWait* release_wait, const Step& step, const Exhausted& is_exhausted) {
  auto outcome = step();
  while (is_exhausted(outcome) && JobAwaitsRelease(release_wait)) outcome = step();
  return outcome;
}

}  // namespace verstamp
