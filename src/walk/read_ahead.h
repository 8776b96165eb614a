#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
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
  // Its place in the walk: the index of each subdirectory on the way down
  // from the root.
  std::vector<std::uint32_t> place;
};

// Opens and lists the directories the depth-first walk will come to next,
// on several threads, while the walk deals with the ones before them.
//
// Each directory is known by its place in the walk (the indices of the
// subdirectories that lead to it from the root); the walk comes to them in
// the order of those places. A directory's subdirectories are asked for as
// soon as it is listed, and the threads always take the one the walk will
// come to first. At most `window` directories are open ahead of the walk,
// so what is held is the depth of the walk and the window, whatever the
// size of the tree. With no threads every directory is opened when the walk
// comes to it.
class ReadAhead {
 public:
  using Node = std::shared_ptr<ListedDirectory>;

  ReadAhead(std::size_t threads, std::size_t window);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The root, opened and listed here; its subdirectories are asked for.
  Node Root(const NativeString& path);

  // Subdirectory `index` of `parent`'s listing, read ahead when it was,
  // here and now when it was not.
  Node Take(const Node& parent, std::size_t index);

 private:
  using Place = std::vector<std::uint32_t>;
  struct Request {
    Node parent;
    std::size_t index = 0;
  };
  struct Entry {
    enum class State { kAsked, kOpening, kReady } state = State::kAsked;
    Request request;
    Node node;
  };

  static Node Open(const Request& request);
  // Under the lock: asks for every subdirectory of `node`.
  void AskForSubdirectories(const Node& node);
  void Work();

  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable node_ready_;
  // Places asked for, being opened, or open and not yet taken.
  std::map<Place, Entry> entries_;
  std::size_t ahead_ = 0;  // opening or open, not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace verstamp
