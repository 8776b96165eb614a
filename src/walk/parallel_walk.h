#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "util/job_pool.h"
#include "util/release_wait.h"
#include "walk/descriptor_budget.h"
#include "walk/report_chain.h"
#include "walk/walk.h"
#include "walk/walk_steps.h"
#include "walk/walked_directory.h"
#include "walk/walker_census.h"

namespace verstamp {

// Walks a tree depth first on several threads, stamps the repositories it
// finds on the job threads, and reports in the order of a walk on one
// thread (WalkInOrder), which it is tested against.
//
// Each walking thread walks a subtree of its own, one directory after
// another. When a thread has nothing to do, a busy one gives it the last
// subdirectory it still has to enter, its shallowest, so the work is shared
// in large parts and threads seldom meet. What a thread finds goes into a
// segment of the ReportChain, a stretch of the depth-first order; a thread
// that gives a subdirectory away splits its segment there, so the chain is
// always in the walk's order. A repository goes to the job threads as soon
// as it is found, and its report waits in its segment for the outcome. The
// calling thread reports from the first segment, in order.
//
// What is held stays bounded whatever the size of the tree: each thread's
// way down, the reports the chain's window lets wait, and one unstarted job
// per job thread. The walking threads hold their directories within a
// DescriptorBudget, beyond which only the one walking earliest opens more,
// as a walk on one thread would. When every walking thread waits (see
// WalkerCensus) and no thread walks the first segment, the calling thread
// walks it itself, stamping and reporting as it goes. The running jobs take
// descriptors as well: a step that finds none left waits, while jobs run,
// for one of them to end, and tries again (see ReleaseWait).
//
// When the system starts fewer threads than asked for, fewer walk and
// stamp; with no walking thread, the calling thread does it all.
//
// What guards what:
// - `mutex_` guards the chain, the census, `idle_`, `stopping_`, and each
//   PendingReport once it is in the chain. Every condition variable waits
//   on it; each is notified after the state its waiters test has changed
//   under it, so no wake-up is lost.
// - `share_requests_` is a hint, not state: how many idle threads no
//   unclaimed segment waits for. It is set under the lock and read after
//   each directory without it, so busy threads do not all go for the lock;
//   a busy thread takes one request with a compare-and-swap before it
//   splits its segment, so two threads seldom answer one idle thread.
//   Relaxed ordering is enough: it publishes nothing, and a stale value
//   only makes a thread share a moment late or look for nothing under the
//   lock.
// - The budget's count is changed with atomic read-modify-writes, which
//   keep it within the limit with relaxed ordering alone: they are totally
//   ordered on the one variable. The wake-up of a thread waiting for a
//   place goes through the mutex: the thread that brings the count below
//   the limit takes the lock before it notifies, and a waiter tests the
//   count under the lock.
class ParallelWalk {
 public:
  ParallelWalk(const WalkSettings& settings, const WalkHandlers& handlers);
  ~ParallelWalk();
  ParallelWalk(const ParallelWalk&) = delete;
  ParallelWalk& operator=(const ParallelWalk&) = delete;

  // Walks every directory below `top`, which is opened and listed, and
  // reports on this thread: a directory without a descriptor or handle as
  // the walk comes to it, a repository after its own subtree.
  void WalkBelow(const std::shared_ptr<WalkedDirectory>& top);

 private:
  class WalkerSink;

  // Starts the job threads and the walking threads; false when the system
  // refused one, or would start no more after them.
  bool Start(std::size_t job_threads, std::size_t walk_threads);
  void Stop();
  // A walking thread: claims segments and walks them until stopped.
  void Work();
  // The calling thread: makes the reports in order, stepping in to walk
  // the first segment when every walking thread waits.
  void ReportInOrder();

  // What a walking thread's sink does with what it finds in `segment`.
  DescriptorPlace TakeDescriptorPlace(const ReportSegment* segment);
  void Add(ReportSegment* segment, std::shared_ptr<PendingReport> report);
  void Found(ReportSegment* segment, FoundRepository found);
  // Gives the last subdirectory still to enter to an idle thread, if one
  // asks for work.
  void Share(WalkSteps& steps, ReportSegment* segment);
  void Finish(ReportSegment* segment);

  // Waits under `lock` until `ready`, counted in the census as waiting.
  template <typename Ready>
  void WaitCounted(WalkerCensus::Wait wait, std::condition_variable& condition,
                   std::unique_lock<std::mutex>& lock, Ready ready);
  void CountShareRequests();

  const WalkHandlers& handlers_;
  ReleaseWait release_wait_;
  DescriptorBudget budget_;

  std::mutex mutex_;
  std::condition_variable work_ready_;        // a segment to claim, or stopping
  std::condition_variable report_ready_;      // the front of the chain may have changed
  std::condition_variable room_ready_;        // reports were made, or the first segment changed
  std::condition_variable descriptor_ready_;  // a place was given back, or the earliest changed
  ReportChain chain_;
  WalkerCensus census_;
  std::size_t idle_ = 0;  // walking threads waiting for a segment
  bool stopping_ = false;
  std::atomic<long> share_requests_{0};

  std::vector<std::thread> walkers_;
  std::optional<JobPool> jobs_;
};

}  // namespace verstamp
