#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/directory.h"
#include "util/job_pool.h"
#include "util/release_wait.h"
#include "walk/walk.h"

namespace verstamp {

class ParallelWalk;

// A directory of the walk, opened through its parent and listed.
struct WalkedDirectory {
  WalkedDirectory() = default;
  WalkedDirectory(const WalkedDirectory&) = delete;
  WalkedDirectory& operator=(const WalkedDirectory&) = delete;
  ~WalkedDirectory();

  NativeString path;  // as the walk formed it from the root as typed
  Result<Directory> opening;
  Result<Listing> listing;
  bool holds_git = false;
  // The walk that counts its descriptor or handle, told when it is closed.
  ParallelWalk* counted_by = nullptr;
};

// Lists an opened directory and looks whether it holds ".git".
void ListAndLook(WalkedDirectory& directory);

// Walks a tree depth first on several threads, stamps the repositories it
// finds on the job threads, and reports in the order of a walk on one thread.
//
// Each thread walks a subtree of its own, one directory after another. When
// a thread has nothing to do, a busy one gives it the last subdirectory it
// still has to enter, its shallowest, so the work is shared in large parts
// and threads seldom meet. What a thread finds goes into a segment: the
// reports of one stretch of the depth-first order. A thread that gives a
// subdirectory away opens two segments after its own, one for the
// subdirectory and one for what it walks after it, so the chain of segments
// is always in the walk's order. A repository is given to the job threads
// as soon as it is found, and its report waits in its segment for the
// outcome. The calling thread reports from the first segment, in order, and
// drops a segment when it is done.
//
// A thread waits before it adds a report to a later segment while `window`
// reports wait in all, and before it adds one to the first segment while
// that holds `window`; at most one job per job thread waits to be started.
// So what is held is each thread's way down, the window and the jobs,
// whatever the size of the tree. When every thread waits and the first
// segment has not been begun, the calling thread walks it itself, stamping
// and reporting as it goes; it walks everything so when there are no threads.
//
// Each thread holds a descriptor or handle for every directory on its way
// down, however deep the tree. While the directories the threads hold reach
// `descriptors`, a thread waits before it opens another, except the one
// walking earliest in the walk's order, which goes on as a walk on one
// thread would: so the threads together never take more than the budget
// plus the depth of one walk, and a deep tree is walked, not cut short for
// want of descriptors. The running jobs take descriptors as well: a thread
// that finds none left to open a directory with waits, while jobs run, for
// one of them to end, and tries again (see ReleaseWait).
//
// When the system starts fewer threads than asked for, fewer walk and
// stamp; with none, the calling thread does it all.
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
  struct Finding;
  struct Step;
  struct Segment;
  using Steps = std::vector<Step>;

  // Starts the job threads and the walking threads; false when the system
  // refused one, or would start no more after them.
  bool Start(std::size_t job_threads, std::size_t walk_threads);
  void Stop();
  void Work();
  // Takes an unstarted segment's steps for the calling thread; under the lock.
  Steps Begin(Segment& segment);
  // Takes the steps one after another, reporting to `segment` and the
  // segments they move on to; `here` on the calling thread.
  void Walk(Steps steps, Segment* segment, bool here);
  void Enter(const Step& step, Steps& steps, Segment* segment, bool here);
  void Leave(Step&& step, Segment* segment, bool here);
  // Stamps on this thread as one of the jobs that ReleaseWait counts.
  WalkReport StampAsJob(FoundRepository found);
  void Add(Segment* segment, std::shared_ptr<Finding> finding);
  // Gives the last subdirectory still to enter to a thread that is idle.
  void Share(Steps& steps, Segment* segment);
  void Close(Segment* segment);
  void ReportAll();
  // Waits, before a directory is opened, while the threads hold their
  // budget of directories and `segment` is not the earliest being walked.
  void WaitForDescriptor(Segment* segment);
  bool IsEarliest(const Segment* segment) const;
  friend struct WalkedDirectory;
  void Closed();
  void CountRequests() {
    requests_.store(static_cast<long>(idle_) - static_cast<long>(unstarted_),
                    std::memory_order_relaxed);
  }

  const std::size_t window_;
  const WalkHandlers& handlers_;
  ReleaseWait release_wait_;
  std::mutex mutex_;
  std::condition_variable work_ready_;    // a segment to begin, or stopping
  std::condition_variable report_ready_;  // the first segment may have moved on
  std::condition_variable room_ready_;    // reports were made
  std::unique_ptr<Segment> first_;
  std::size_t unstarted_ = 0;                 // segments no thread has begun
  std::size_t idle_ = 0;                      // threads waiting for a segment
  std::size_t held_ = 0;                      // findings waiting in all segments
  std::size_t waiting_for_room_ = 0;          // threads waiting to add a finding
  std::condition_variable descriptor_ready_;  // one was closed, or the earliest changed
  const std::size_t descriptors_;
  std::atomic<std::size_t> open_{0};  // directories opened by the walk and not yet closed
  std::atomic<std::size_t> waiting_for_descriptor_{0};  // changed under the lock
  // Idle threads no segment waits for: set under the lock, read after each
  // directory without it, and taken one at a time by the busy thread that
  // gives one of them work, so that busy threads do not all go for the lock
  // at once.
  std::atomic<long> requests_{0};
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::optional<JobPool> jobs_;
};

}  // namespace verstamp
