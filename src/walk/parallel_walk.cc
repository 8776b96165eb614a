#include "walk/parallel_walk.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "util/thread_start.h"
#include "walk/sequential_walk.h"
#include "walk/stamp_as_job.h"

namespace verstamp {

// A walking thread's sink: what it finds goes to the segment it walks.
class ParallelWalk::WalkerSink final : public WalkSink {
 public:
  WalkerSink(ParallelWalk& walk, ReportSegment* segment) : walk_(walk), segment_(segment) {}
  WalkerSink(const WalkerSink&) = delete;
  WalkerSink& operator=(const WalkerSink&) = delete;
  // The segment it walks last is done with once its steps are.
  ~WalkerSink() override { walk_.Finish(segment_); }

  DescriptorPlace TakeDescriptorPlace() override { return walk_.TakeDescriptorPlace(segment_); }
  void Unwalked(const NativeString& path, const NativeString& reason) override {
    walk_.Add(segment_,
              std::make_shared<PendingReport>(PendingReport{
                  [&handlers = walk_.handlers_, path, reason] { handlers.unwalked(path, reason); },
                  true}));
  }
  void Found(FoundRepository found) override { walk_.Found(segment_, std::move(found)); }
  void Entered(WalkSteps& steps) override { walk_.Share(steps, segment_); }
  void MovedOn(ReportSegment* next) override {
    walk_.Finish(segment_);
    segment_ = next;
  }
  ReleaseWait* release_wait() override { return &walk_.release_wait_; }

 private:
  ParallelWalk& walk_;
  ReportSegment* segment_;
};

ParallelWalk::ParallelWalk(const WalkSettings& settings, const WalkHandlers& handlers)
    : handlers_(handlers),
      budget_(settings.descriptors,
              [this] {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (census_.AnyWaits(WalkerCensus::Wait::kForDescriptor)) {
                  descriptor_ready_.notify_all();
                }
              }),
      chain_(settings.window) {
  // One job thread is this one: with a single job, repositories are stamped
  // by whichever thread finds them.
  const std::size_t job_threads = settings.jobs > 1 ? settings.jobs : 0;
  if (!Start(job_threads, settings.threads)) {
    // The system starts no more threads. On Linux that is the user's limit
    // of processes (RLIMIT_NPROC), which counts every thread, and every git
    // needs one of them too: threads that took them all would leave no job
    // a git it can start. So each kind gives back half of those of it that
    // started, and what they held is left to the gits, at least one for
    // each thread kept; a git that still finds none waits for another to
    // end (ReleaseWait). Simpler than sizing the threads by the limit,
    // which cannot tell how many processes the user runs elsewhere. Job
    // threads only stamp for the walking threads: without those, the
    // calling thread walks and stamps alone, as with one job.
    const std::size_t kept_walkers = walkers_.size() / 2;
    const std::size_t kept_jobs = kept_walkers > 0 ? jobs_->threads() / 2 : 0;
    Stop();
    Start(kept_jobs, kept_walkers);
  }
  census_.set_walkers(walkers_.size());
}

ParallelWalk::~ParallelWalk() {
  Stop();
  // Every directory the walk opened is closed by now.
  assert(budget_.taken() == 0);
}

bool ParallelWalk::Start(std::size_t job_threads, std::size_t walk_threads) {
  // The walking threads first: when only a few start, they stamp what they
  // find themselves while the walk goes on side by side. They take no work
  // before WalkBelow, when the job threads are there.
  const bool walkers_started = StartThreads(walkers_, walk_threads, [this] { Work(); });
  jobs_.emplace(job_threads, job_threads);
  // A git needs a process, as a thread does: one more must be able to start.
  return walkers_started && jobs_->threads() == job_threads &&
         (job_threads + walk_threads == 0 || CanStartThread());
}

void ParallelWalk::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& walker : walkers_) walker.join();
  walkers_.clear();
  stopping_ = false;
  jobs_.reset();
}

void ParallelWalk::WalkBelow(const std::shared_ptr<WalkedDirectory>& top) {
  WalkSteps steps;
  PushEnterSteps(top, steps);
  if (steps.empty()) return;
  if (walkers_.empty()) {
    WalkInOrder(std::move(steps), handlers_, &release_wait_, nullptr);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    chain_.Begin(std::move(steps));
    CountShareRequests();
  }
  work_ready_.notify_one();
  ReportInOrder();
}

void ParallelWalk::ReportInOrder() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    bool dropped = false;
    const ReportChain::Front front = chain_.LookAtFront(dropped);
    // The next segment is the first now, and its thread may add more.
    if (dropped) room_ready_.notify_all();
    switch (front) {
      case ReportChain::Front::kDone:
        return;
      case ReportChain::Front::kReportReady: {
        const std::shared_ptr<PendingReport> report = chain_.TakeReport();
        lock.unlock();
        room_ready_.notify_all();
        report->report();
        lock.lock();
        break;
      }
      case ReportChain::Front::kUnclaimed:
        if (census_.CallingThreadWalks(true)) {
          WalkSteps steps;
          ReportSegment* const first = chain_.ClaimEarliest(steps);
          CountShareRequests();
          lock.unlock();
          // Nothing waits before it, so it reports as it goes, and gives
          // nothing away.
          WalkInOrder(std::move(steps), handlers_, &release_wait_, &budget_);
          Finish(first);
          lock.lock();
        } else {
          report_ready_.wait(lock);
        }
        break;
      case ReportChain::Front::kReportPending:
      case ReportChain::Front::kWalked:
        report_ready_.wait(lock);
        break;
    }
  }
}

void ParallelWalk::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    CountShareRequests();
    work_ready_.wait(lock, [this] { return stopping_ || chain_.unclaimed() > 0; });
    --idle_;
    if (stopping_) return;
    WalkSteps steps;
    ReportSegment* const segment = chain_.ClaimEarliest(steps);
    CountShareRequests();
    lock.unlock();
    {
      WalkerSink sink(*this, segment);
      TakeSteps(std::move(steps), sink);
    }
    lock.lock();
  }
}

template <typename Ready>
void ParallelWalk::WaitCounted(WalkerCensus::Wait wait, std::condition_variable& condition,
                               std::unique_lock<std::mutex>& lock, Ready ready) {
  if (ready()) return;
  if (census_.BeginWaiting(wait)) report_ready_.notify_one();
  condition.wait(lock, ready);
  census_.EndWaiting(wait);
}

DescriptorPlace ParallelWalk::TakeDescriptorPlace(const ReportSegment* segment) {
  if (budget_.TryTake()) return DescriptorPlace(&budget_);
  std::unique_lock<std::mutex> lock(mutex_);
  bool earliest = false;
  WaitCounted(WalkerCensus::Wait::kForDescriptor, descriptor_ready_, lock, [&] {
    if (budget_.TryTake()) return true;
    // The earliest walk goes on as a walk on one thread would.
    earliest = chain_.IsEarliestWalked(segment);
    return earliest;
  });
  if (earliest) budget_.TakeBeyond();
  return DescriptorPlace(&budget_);
}

void ParallelWalk::Add(ReportSegment* segment, std::shared_ptr<PendingReport> report) {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitCounted(WalkerCensus::Wait::kForRoom, room_ready_, lock,
              [&] { return chain_.HasRoom(segment); });
  chain_.Add(segment, std::move(report));
  const bool first = chain_.IsFirst(segment);
  lock.unlock();
  if (first) report_ready_.notify_one();
}

void ParallelWalk::Found(ReportSegment* segment, FoundRepository found) {
  auto report = std::make_shared<PendingReport>();
  Add(segment, report);
  jobs_->Give([this, report, found = std::move(found)]() mutable {
    WalkReport made = StampAsJob(handlers_, std::move(found));
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      report->report = std::move(made);
      report->ready = true;
    }
    report_ready_.notify_one();
  });
}

void ParallelWalk::Share(WalkSteps& steps, ReportSegment* segment) {
  long requests = share_requests_.load(std::memory_order_relaxed);
  if (requests <= 0) return;
  // The bottom of the stack comes last in the walk's order, and the
  // shallowest subdirectory there is the largest part to give.
  const auto last = std::find_if(steps.begin(), steps.end(), [](const WalkStep& step) {
    return step.kind == WalkStep::Kind::kEnter;
  });
  if (last == steps.end()) return;
  if (!share_requests_.compare_exchange_strong(requests, requests - 1, std::memory_order_relaxed)) {
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ReportSegment* const rest = chain_.Split(segment, std::move(*last));
    *last = WalkStep{WalkStep::Kind::kMoveOn, nullptr, 0, nullptr, rest};
    CountShareRequests();
  }
  work_ready_.notify_one();
}

void ParallelWalk::Finish(ReportSegment* segment) {
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    first = chain_.IsFirst(segment);
    chain_.Finish(segment);
    // The earliest segment being walked may be another one now.
    if (census_.AnyWaits(WalkerCensus::Wait::kForDescriptor)) descriptor_ready_.notify_all();
  }
  if (first) report_ready_.notify_one();
}

void ParallelWalk::CountShareRequests() {
  share_requests_.store(static_cast<long>(idle_) - static_cast<long>(chain_.unclaimed()),
                        std::memory_order_relaxed);
}

}  // namespace verstamp
