#include "walk/read_ahead.h"

#include <algorithm>

namespace verstamp {
namespace {

const NativeString& GitMarker() {
  static const NativeString marker = NativeFromAscii(".git");
  return marker;
}

void ListAndLook(ListedDirectory& listed) {
  if (listed.opening.status != DirectoryOpening::Status::kOpened) return;
  listed.listing = ListSubdirectories(listed.opening.directory);
  switch (listed.listing.git_entry) {
    case Listing::GitEntry::kAbsent:
      listed.holds_git = false;
      break;
    case Listing::GitEntry::kPresent:
      listed.holds_git = true;
      break;
    case Listing::GitEntry::kAsk:
      listed.holds_git = HasEntry(listed.opening.directory, GitMarker());
      break;
  }
}

}  // namespace

struct ReadAhead::Task {
  enum State : int { kWaiting, kBegun, kDone };
  Node parent;
  std::size_t index = 0;
  std::atomic<int> state = kWaiting;
  Node node;
};

ReadAhead::ReadAhead(std::size_t threads, std::size_t window) : window_(window) {
  if (window_ == 0) threads = 0;
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ReadAhead::Open(Task& task) {
  auto node = std::make_shared<Directory>();
  const DirectoryEntry& entry = task.parent->listed.listing.subdirectories[task.index];
  node->listed.opening = OpenSubdirectory(task.parent->listed.opening.directory, entry.name);
  ListAndLook(node->listed);
  AskForSubdirectories(node);
  task.node = std::move(node);
  // Nothing of the parent is needed any more; the walk holds it anyway.
  task.parent.reset();
}

void ReadAhead::AskForSubdirectories(const Node& node) {
  if (workers_.empty() || node->listed.listing.subdirectories.empty()) return;
  const std::size_t count = node->listed.listing.subdirectories.size();
  node->subdirectories.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    auto task = std::make_shared<Task>();
    task->parent = node;
    task->index = index;
    node->subdirectories.push_back(std::move(task));
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The first subdirectory on top: the walk comes to it first.
    for (std::size_t index = count; index-- > 0;) stack_.push_back(node->subdirectories[index]);
  }
  // As many idle threads as there is new work for, and no more: waking a
  // thread costs a system call.
  std::size_t to_wake = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    to_wake = std::min(count, idle_);
  }
  for (std::size_t woken = 0; woken < to_wake; ++woken) work_ready_.notify_one();
}

ReadAhead::Node ReadAhead::Root(const NativeString& path) {
  auto root = std::make_shared<Directory>();
  root->listed.opening = OpenRootDirectory(path);
  ListAndLook(root->listed);
  AskForSubdirectories(root);
  return root;
}

ReadAhead::Node ReadAhead::Take(const Node& parent, std::size_t index) {
  if (parent->subdirectories.empty()) {
    // Not read ahead at all: opened here, one after another.
    Task task;
    task.parent = parent;
    task.index = index;
    Open(task);
    return std::move(task.node);
  }
  Task& task = *parent->subdirectories[index];
  int expected = Task::kWaiting;
  if (task.state.compare_exchange_strong(expected, Task::kBegun)) {
    Open(task);  // no thread had begun it: here and now
  } else {
    // Begun by a thread: wait for it. (A mutex and a condition, not an
    // atomic wait: MinGW's GCC 12 can miss an atomic's notification.)
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++walk_waiting_;
      node_ready_.wait(lock, [&] { return task.state.load() == Task::kDone; });
      --walk_waiting_;
      --ahead_;
    }
    work_ready_.notify_one();  // room in the window for one more
  }
  Node node = std::move(task.node);
  // The task stays on the stack until a thread comes to it; what it held goes.
  parent->subdirectories[index].reset();
  return node;
}

void ReadAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_ready_.wait(lock, [&] { return stopping_ || (!stack_.empty() && ahead_ < window_); });
    --idle_;
    if (stopping_) return;
    std::shared_ptr<Task> task = std::move(stack_.back());
    stack_.pop_back();
    int expected = Task::kWaiting;
    if (!task->state.compare_exchange_strong(expected, Task::kBegun)) continue;  // the walk's
    ++ahead_;
    lock.unlock();
    Open(*task);
    lock.lock();
    task->state.store(Task::kDone);
    if (walk_waiting_ > 0) node_ready_.notify_all();
  }
}

}  // namespace verstamp
