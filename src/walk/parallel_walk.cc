#include "walk/parallel_walk.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

#include "util/thread_start.h"

namespace verstamp {
namespace {

const NativeString& GitMarker() {
  static const NativeString marker = NativeFromAscii(".git");
  return marker;
}

}  // namespace

void ListAndLook(WalkedDirectory& directory) {
  if (!directory.opening) return;
  directory.listing = ListSubdirectories(*directory.opening);
  // A directory that could not be listed may hold ".git" all the same.
  switch (directory.listing ? directory.listing->git_entry : Listing::GitEntry::kAsk) {
    case Listing::GitEntry::kAbsent:
      directory.holds_git = false;
      break;
    case Listing::GitEntry::kPresent:
      directory.holds_git = true;
      break;
    case Listing::GitEntry::kAsk:
      directory.holds_git = HasEntry(*directory.opening, GitMarker());
      break;
  }
}

WalkedDirectory::~WalkedDirectory() {
  if (counted_by == nullptr) return;
  // Closed before it is counted out, so that a thread let go on by the
  // count finds the descriptor free.
  opening->Close();
  counted_by->Closed();
}

// A report as it waits in its segment: ready at once for a directory that
// could not be walked, when its job is done for a repository.
struct ParallelWalk::Finding {
  WalkReport report;
  bool ready = false;
};

struct ParallelWalk::Step {
  enum class Kind {
    kEnter,   // open and list subdirectory `index` of `parent`
    kLeave,   // after the subtree of `directory`, subdirectory `index` of `parent`
    kMoveOn,  // what comes after is reported to `next`
  };
  Kind kind = Kind::kEnter;
  std::shared_ptr<WalkedDirectory> parent;
  std::size_t index = 0;
  std::shared_ptr<WalkedDirectory> directory;
  Segment* next = nullptr;
};

struct ParallelWalk::Segment {
  std::deque<std::shared_ptr<Finding>> findings;
  // The step a segment given to another thread begins with.
  Steps steps;
  bool started = false;
  bool closed = false;
  Segment* previous = nullptr;
  std::unique_ptr<Segment> next;
};

ParallelWalk::ParallelWalk(const WalkSettings& settings, const WalkHandlers& handlers)
    : window_(std::max<std::size_t>(settings.window, 1)),
      handlers_(handlers),
      descriptors_(settings.descriptors > 0 ? settings.descriptors
                                            : std::numeric_limits<std::size_t>::max()) {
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
    const std::size_t kept_walkers = workers_.size() / 2;
    const std::size_t kept_jobs = kept_walkers > 0 ? jobs_->threads() / 2 : 0;
    Stop();
    Start(kept_jobs, kept_walkers);
  }
}

ParallelWalk::~ParallelWalk() {
  Stop();
  // One by one: a long chain would otherwise be destroyed recursively.
  while (first_) first_ = std::move(first_->next);
}

bool ParallelWalk::Start(std::size_t job_threads, std::size_t walk_threads) {
  // The walking threads first: when only a few start, they stamp what they
  // find themselves while the walk goes on side by side. They take no work
  // before WalkBelow, when the job threads are there.
  const bool walkers_started = StartThreads(workers_, walk_threads, [this] { Work(); });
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
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  stopping_ = false;
  jobs_.reset();
}

void ParallelWalk::WalkBelow(const std::shared_ptr<WalkedDirectory>& top) {
  const std::size_t count = top->listing->subdirectories.size();
  if (count == 0) return;
  auto segment = std::make_unique<Segment>();
  // The first subdirectory on top: it is entered first.
  for (std::size_t index = count; index-- > 0;) {
    segment->steps.push_back(Step{Step::Kind::kEnter, top, index, nullptr, nullptr});
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    first_ = std::move(segment);
    ++unstarted_;
    CountRequests();
  }
  work_ready_.notify_one();
  ReportAll();
}

void ParallelWalk::ReportAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (first_) {
    Segment& first = *first_;
    if (!first.findings.empty()) {
      if (!first.findings.front()->ready) {
        report_ready_.wait(lock);
        continue;
      }
      const std::shared_ptr<Finding> finding = std::move(first.findings.front());
      first.findings.pop_front();
      --held_;
      lock.unlock();
      room_ready_.notify_all();
      finding->report();
      lock.lock();
    } else if (first.closed) {
      first_ = std::move(first.next);
      if (first_) first_->previous = nullptr;
      // The next segment is the first now, and its thread may add more.
      room_ready_.notify_all();
    } else if (!first.started && waiting_for_room_ + waiting_for_descriptor_ == workers_.size()) {
      // Every thread waits, for room that only this segment can make or for
      // a descriptor: it is walked here.
      Steps steps = Begin(first);
      lock.unlock();
      Walk(std::move(steps), &first, true);
      lock.lock();
    } else {
      report_ready_.wait(lock);
    }
  }
}

void ParallelWalk::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    CountRequests();
    work_ready_.wait(lock, [this] { return stopping_ || unstarted_ > 0; });
    --idle_;
    if (stopping_) return;
    // The earliest in the walk's order: the calling thread waits for it
    // soonest.
    Segment* segment = first_.get();
    while (segment->started) segment = segment->next.get();
    Steps steps = Begin(*segment);
    lock.unlock();
    Walk(std::move(steps), segment, false);
    lock.lock();
  }
}

ParallelWalk::Steps ParallelWalk::Begin(Segment& segment) {
  segment.started = true;
  --unstarted_;
  CountRequests();
  return std::move(segment.steps);
}

void ParallelWalk::Walk(Steps steps, Segment* segment, bool here) {
  while (!steps.empty()) {
    Step step = std::move(steps.back());
    steps.pop_back();
    switch (step.kind) {
      case Step::Kind::kEnter:
        if (!here) WaitForDescriptor(segment);
        Enter(step, steps, segment, here);
        // The calling thread gives nothing away: it reports as it goes,
        // which it can do only in the first segment.
        if (!here) Share(steps, segment);
        break;
      case Step::Kind::kLeave:
        if (step.directory->holds_git) Leave(std::move(step), segment, here);
        break;
      case Step::Kind::kMoveOn:
        Close(segment);
        segment = step.next;
        break;
    }
  }
  Close(segment);
}

void ParallelWalk::Enter(const Step& step, Steps& steps, Segment* segment, bool here) {
  const DirectoryEntry& entry = step.parent->listing->subdirectories[step.index];
  auto directory = std::make_shared<WalkedDirectory>();
  directory->path = JoinPath(step.parent->path, entry.name);
  directory->opening = OpenSubdirectory(*step.parent->opening, entry.name);
  // Running jobs take descriptors too, and give them back when they end.
  while (IsExhausted(directory->opening) && release_wait_.WalkAwaitsRelease()) {
    directory->opening = OpenSubdirectory(*step.parent->opening, entry.name);
  }
  if (directory->opening) {
    ++open_;
    directory->counted_by = this;
  }
  const auto unwalked = [&](const NativeString& reason) {
    WalkReport report = [this, path = directory->path, reason] {
      handlers_.unwalked(path, reason);
    };
    if (here) {
      report();
    } else {
      Add(segment, std::make_shared<Finding>(Finding{std::move(report), true}));
    }
  };
  if (IsExhausted(directory->opening)) unwalked(directory->opening.error().reason);
  if (!directory->opening) return;
  ListAndLook(*directory);
  while (IsExhausted(directory->listing) && release_wait_.WalkAwaitsRelease()) {
    ListAndLook(*directory);
  }
  const Result<Listing>& listing = directory->listing;
  if (IsExhausted(listing)) unwalked(listing.error().reason);
  steps.push_back(Step{Step::Kind::kLeave, step.parent, step.index, directory, nullptr});
  if (!listing) return;
  for (std::size_t index = listing->subdirectories.size(); index-- > 0;) {
    steps.push_back(Step{Step::Kind::kEnter, directory, index, nullptr, nullptr});
  }
}

void ParallelWalk::Leave(Step&& step, Segment* segment, bool here) {
  const std::shared_ptr<WalkedDirectory>& directory = step.directory;
  FoundRepository found = FindRepository(
      // Shares the walked directory: threads may still be listing below it.
      std::shared_ptr<const Directory>(directory, &directory->opening.value()), directory->path,
      step.parent->listing->subdirectories[step.index].created, &step.parent->opening.value(),
      &release_wait_);
  if (here) {
    StampAsJob(std::move(found))();
    return;
  }
  auto finding = std::make_shared<Finding>();
  Add(segment, finding);
  jobs_->Give([this, finding, found = std::move(found)]() mutable {
    WalkReport report = StampAsJob(std::move(found));
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      finding->report = std::move(report);
      finding->ready = true;
    }
    report_ready_.notify_one();
  });
}

WalkReport ParallelWalk::StampAsJob(FoundRepository found) {
  release_wait_.JobBegins();
  WalkReport report = handlers_.stamp(found);
  // Its directory is let go before its end is counted, so that a step
  // waiting for that end finds the descriptor free when this job held the
  // last of it.
  found.directory.reset();
  release_wait_.JobEnds();
  return report;
}

void ParallelWalk::Add(Segment* segment, std::shared_ptr<Finding> finding) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto room = [&] {
    return segment == first_.get() ? segment->findings.size() < window_ : held_ < window_;
  };
  if (!room()) {
    if (++waiting_for_room_ + waiting_for_descriptor_ == workers_.size()) {
      report_ready_.notify_one();
    }
    room_ready_.wait(lock, room);
    --waiting_for_room_;
  }
  segment->findings.push_back(std::move(finding));
  ++held_;
  const bool is_first = segment == first_.get();
  lock.unlock();
  if (is_first) report_ready_.notify_one();
}

void ParallelWalk::Share(Steps& steps, Segment* segment) {
  long requests = requests_.load(std::memory_order_relaxed);
  if (requests <= 0) return;
  // The bottom of the stack comes last in the walk's order, and the
  // shallowest subdirectory there is the largest part to give.
  const auto last = std::find_if(steps.begin(), steps.end(),
                                 [](const Step& step) { return step.kind == Step::Kind::kEnter; });
  if (last == steps.end()) return;
  if (!requests_.compare_exchange_strong(requests, requests - 1, std::memory_order_relaxed)) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto given = std::make_unique<Segment>();
    given->steps.push_back(std::move(*last));
    auto after = std::make_unique<Segment>();
    after->started = true;  // this thread's, once it has taken the steps before
    *last = Step{Step::Kind::kMoveOn, nullptr, 0, nullptr, after.get()};
    after->next = std::move(segment->next);
    if (after->next) after->next->previous = after.get();
    given->previous = segment;
    after->previous = given.get();
    given->next = std::move(after);
    segment->next = std::move(given);
    ++unstarted_;
    CountRequests();
  }
  work_ready_.notify_one();
}

void ParallelWalk::WaitForDescriptor(Segment* segment) {
  if (open_.load(std::memory_order_relaxed) < descriptors_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (open_ < descriptors_ || IsEarliest(segment)) return;
  if (++waiting_for_descriptor_ + waiting_for_room_ == workers_.size()) {
    report_ready_.notify_one();
  }
  descriptor_ready_.wait(lock, [&] { return open_ < descriptors_ || IsEarliest(segment); });
  --waiting_for_descriptor_;
}

bool ParallelWalk::IsEarliest(const Segment* segment) const {
  // The first segment begun and not yet done is being walked by its thread:
  // segments after it that are begun belong to threads walking before them.
  for (const Segment* walked = first_.get(); walked != nullptr; walked = walked->next.get()) {
    if (walked->started && !walked->closed) return walked == segment;
  }
  return false;
}

void ParallelWalk::Closed() {
  if (open_.fetch_sub(1) == descriptors_ && waiting_for_descriptor_ > 0) {
    const std::lock_guard<std::mutex> lock(mutex_);
    descriptor_ready_.notify_all();
  }
}

void ParallelWalk::Close(Segment* segment) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The earliest segment being walked may be another one now.
    if (waiting_for_descriptor_ > 0) descriptor_ready_.notify_all();
    if (segment != first_.get()) {
      if (segment->findings.empty()) {
        // Nothing of it is to come: it leaves the chain now, so that the
        // chain holds no more than the threads' segments and the waiting
        // reports however long the first segment takes.
        if (segment->next) segment->next->previous = segment->previous;
        segment->previous->next = std::move(segment->next);
      } else {
        segment->closed = true;
      }
      return;
    }
    segment->closed = true;
  }
  report_ready_.notify_one();
}

}  // namespace verstamp
