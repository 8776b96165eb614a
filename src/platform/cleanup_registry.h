#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace verstamp {

// What an interrupted run undoes before it ends, as each platform's cleanup
// keeps it (posix/cleanup_posix, win32/cleanup_win32): the temporary files it
// is writing, the children it is running, and the steps under way that
// register or forget them.
//
// Steps on many threads run side by side. Each step raises the count of
// steps before it looks whether an interrupt came, and the interrupt sets
// that flag before it waits for the count to be zero, so one of them always
// sees the other: an interrupt finds every file and child either not yet
// made or registered, and a step that would begin after it never does.
template <typename File, typename Child>
class CleanupRegistry {
 public:
  void BeginStep() {
    ++steps_;
    if (!interrupted_) return;
    --steps_;
    // The run is ending: this step must not begin.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  void EndStep() { --steps_; }

  void AddFile(File file) {
    const std::lock_guard<std::mutex> lock(lists_);
    files_.push_back(std::move(file));
  }
  void RemoveFile(const File& file) {
    const std::lock_guard<std::mutex> lock(lists_);
    Remove(files_, file);
  }
  void AddChild(Child child) {
    const std::lock_guard<std::mutex> lock(lists_);
    children_.push_back(std::move(child));
  }
  void RemoveChild(const Child& child) {
    const std::lock_guard<std::mutex> lock(lists_);
    Remove(children_, child);
  }

  // Lets no new step begin, waits for the steps under way, and hands what is
  // registered to `undo`; nothing changes it after, as the run ends.
  template <typename Undo>
  void Interrupt(Undo undo) {
    interrupted_ = true;
    while (steps_.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lists_.lock();  // held until the end
    undo(files_, children_);
  }

 private:
  template <typename Entry>
  static void Remove(std::vector<Entry>& entries, const Entry& entry) {
    const auto found = std::find(entries.begin(), entries.end(), entry);
    if (found != entries.end()) entries.erase(found);
  }

  std::atomic<int> steps_{0};
  std::atomic<bool> interrupted_{false};
  std::mutex lists_;
  std::vector<File> files_;
  std::vector<Child> children_;
};

}  // namespace verstamp
