#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/directory.h"

namespace verstamp {

// A directory of the walk, opened through its parent and listed.
struct ListedDirectory {
  DirectoryOpening opening;
  Listing listing;
  bool holds_git = false;
};

// Opens and lists the directories the depth-first walk will come to next,
// on several threads, while the walk deals with the ones before them.
//
// When a directory has been listed, a task for each of its subdirectories
// is put on a stack, the first one on top; the threads take the top task
// first. So they work on the newest, deepest directories, which the walk
// needs soonest, and go on to later siblings after. The walk takes each
// subdirectory in its own order: read ahead when it was, here and now when
// no thread has begun it yet. At most `window` directories are open ahead of
// the walk, so what is held is the depth of the walk, the window and the
// listings on the way down, whatever the size of the tree. With no threads
// every directory is opened when the walk comes to it.
class ReadAhead {
 public:
  struct Directory;
  using Node = std::shared_ptr<Directory>;

  ReadAhead(std::size_t threads, std::size_t window);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The root, opened and listed here.
  Node Root(const NativeString& path);

  // Subdirectory `index` of `parent`'s listing.
  Node Take(const Node& parent, std::size_t index);

 private:
  struct Task;
  void Open(Task& task);
  // Puts a task for each subdirectory of `node` on the stack.
  void AskForSubdirectories(const Node& node);
  void Work();

  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable node_ready_;
  std::size_t walk_waiting_ = 0;  // the walk waits for a thread's directory
  // Asked for and perhaps not yet begun, the newest on top.
  std::vector<std::shared_ptr<Task>> stack_;
  std::size_t ahead_ = 0;  // begun by a thread, not yet taken by the walk
  std::size_t idle_ = 0;   // threads waiting for work
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

struct ReadAhead::Directory {
  ListedDirectory listed;
  // One task for each subdirectory, when threads read ahead.
  std::vector<std::shared_ptr<Task>> subdirectories;
};

}  // namespace verstamp
