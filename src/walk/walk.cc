#include "walk/walk.h"

#include "walk/read_ahead.h"

namespace verstamp {
namespace {

void WalkSubdirectories(ReadAhead& read_ahead, const ReadAhead::Node& node,
                        const NativeString& path, const WalkHandlers& handlers) {
  const std::vector<DirectoryEntry>& subdirectories = node->listing.subdirectories;
  for (std::size_t index = 0; index < subdirectories.size(); ++index) {
    const DirectoryEntry& entry = subdirectories[index];
    NativeString child_path = JoinPath(path, entry.name);
    const ReadAhead::Node child = read_ahead.Take(node, index);
    if (child->opening.status == DirectoryOpening::Status::kExhausted) {
      handlers.on_exhausted(child_path, child->opening.failure);
    }
    if (child->opening.status != DirectoryOpening::Status::kOpened) continue;
    if (child->listing.exhausted) handlers.on_exhausted(child_path, *child->listing.failure);
    if (!child->listing.failure) WalkSubdirectories(read_ahead, child, child_path, handlers);
    if (child->holds_git) {
      // Every subdirectory of the child has been taken: nothing reads ahead
      // through its directory any more, and the repository may have it.
      handlers.on_repository(FoundRepository{std::move(child->opening.directory),
                                             std::move(child_path), entry.created,
                                             AbsolutePath(node->opening.directory)});
    }
  }
}

}  // namespace

std::optional<NativeString> WalkTree(const NativeString& root, const WalkSettings& settings,
                                     const WalkHandlers& handlers) {
  ReadAhead read_ahead(settings.read_ahead_threads, settings.read_ahead_window);
  const ReadAhead::Node top = read_ahead.Root(root);
  if (top->opening.status != DirectoryOpening::Status::kOpened) return top->opening.failure;
  if (top->listing.failure) return top->listing.failure;
  WalkSubdirectories(read_ahead, top, root, handlers);
  if (settings.include_root && top->holds_git) {
    std::optional<NativeString> ceiling = AbsolutePath(top->opening.directory);
    if (ceiling) ceiling = JoinPath(*ceiling, NativeFromAscii(".."));
    handlers.on_repository(
        FoundRepository{std::move(top->opening.directory), root, std::nullopt, std::move(ceiling)});
  }
  return std::nullopt;
}

}  // namespace verstamp
