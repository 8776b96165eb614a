#include "walk/read_ahead.h"

namespace verstamp {
namespace {

const NativeString& GitMarker() {
  static const NativeString marker = NativeFromAscii(".git");
  return marker;
}

void ListAndLook(ListedDirectory& listed) {
  if (listed.opening.status != DirectoryOpening::Status::kOpened) return;
  listed.listing = ListSubdirectories(listed.opening.directory);
  listed.holds_git = HasEntry(listed.opening.directory, GitMarker());
}

}  // namespace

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

ReadAhead::Node ReadAhead::Open(const Request& request) {
  auto node = std::make_shared<ListedDirectory>();
  const DirectoryEntry& entry = request.parent->listing.subdirectories[request.index];
  node->opening = OpenSubdirectory(request.parent->opening.directory, entry.name);
  ListAndLook(*node);
  node->place = request.parent->place;
  node->place.push_back(static_cast<std::uint32_t>(request.index));
  return node;
}

void ReadAhead::AskForSubdirectories(const Node& node) {
  if (workers_.empty()) return;
  Place place = node->place;
  place.push_back(0);
  for (std::size_t index = 0; index < node->listing.subdirectories.size(); ++index) {
    place.back() = static_cast<std::uint32_t>(index);
    entries_.emplace(place, Entry{Entry::State::kAsked, Request{node, index}, nullptr});
  }
}

ReadAhead::Node ReadAhead::Root(const NativeString& path) {
  auto root = std::make_shared<ListedDirectory>();
  root->opening = OpenRootDirectory(path);
  ListAndLook(*root);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    AskForSubdirectories(root);
  }
  work_ready_.notify_all();
  return root;
}

ReadAhead::Node ReadAhead::Take(const Node& parent, std::size_t index) {
  Place place = parent->place;
  place.push_back(static_cast<std::uint32_t>(index));
  std::unique_lock<std::mutex> lock(mutex_);
  const auto found = entries_.find(place);
  if (found == entries_.end() || found->second.state == Entry::State::kAsked) {
    // Not read ahead: opened here, now, which also takes it off the list.
    if (found != entries_.end()) entries_.erase(found);
    lock.unlock();
    Node node = Open(Request{parent, index});
    lock.lock();
    AskForSubdirectories(node);
    lock.unlock();
    work_ready_.notify_all();
    return node;
  }
  node_ready_.wait(lock, [&] { return found->second.state == Entry::State::kReady; });
  Node node = std::move(found->second.node);
  entries_.erase(found);
  --ahead_;
  lock.unlock();
  // Room in the window for one more.
  work_ready_.notify_one();
  return node;
}

void ReadAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The first place in the walk's order that is asked for and not begun.
    auto next = entries_.end();
    work_ready_.wait(lock, [&] {
      if (stopping_) return true;
      if (ahead_ >= window_) return false;
      next = entries_.begin();
      while (next != entries_.end() && next->second.state != Entry::State::kAsked) ++next;
      return next != entries_.end();
    });
    if (stopping_) return;
    next->second.state = Entry::State::kOpening;
    ++ahead_;
    const Request request = next->second.request;
    const Place place = next->first;
    lock.unlock();
    Node node = Open(request);
    lock.lock();
    AskForSubdirectories(node);
    Entry& entry = entries_.at(place);
    entry.state = Entry::State::kReady;
    entry.node = std::move(node);
    entry.request = Request{};
    node_ready_.notify_all();
    work_ready_.notify_all();
  }
}

}  // namespace verstamp
