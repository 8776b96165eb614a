#include "walk/walk.h"

#include "walk/read_ahead.h"

namespace verstamp {
namespace {

void WalkSubdirectories(ReadAhead& read_ahead, const ReadAhead::Node& node,
                        const NativeString& path, const WalkHandlers& handlers) {
  const std::vector<DirectoryEntry>& subdirectories = node->listed.listing.subdirectories;
  for (std::size_t index = 0; index < subdirectories.size(); ++index) {
    const DirectoryEntry& entry = subdirectories[index];
    NativeString child_path = JoinPath(path, entry.name);
    const ReadAhead::Node child = read_ahead.Take(node, index);
    ListedDirectory& listed = child->listed;
    if (listed.opening.status == DirectoryOpening::Status::kExhausted) {
      handlers.on_exhausted(child_path, listed.opening.failure);
    }
    if (listed.opening.status != DirectoryOpening::Status::kOpened) continue;
    if (listed.listing.exhausted) handlers.on_exhausted(child_path, *listed.listing.failure);
    if (!listed.listing.failure) WalkSubdirectories(read_ahead, child, child_path, handlers);
    if (listed.holds_git) {
      // Every subdirectory of the child has been taken: nothing reads ahead
      // through its directory any more, and the repository may have it.
      handlers.on_repository(FoundRepository{std::move(listed.opening.directory),
                                             std::move(child_path), entry.created,
                                             AbsolutePath(node->listed.opening.directory)});
    }
  }
}

}  // namespace

std::optional<NativeString> WalkTree(const NativeString& root, const WalkSettings& settings,
                                     const WalkHandlers& handlers) {
  ReadAhead read_ahead(settings.read_ahead_threads, settings.read_ahead_window);
  const ReadAhead::Node top = read_ahead.Root(root);
  ListedDirectory& listed = top->listed;
  if (listed.opening.status != DirectoryOpening::Status::kOpened) return listed.opening.failure;
  if (listed.listing.failure) return listed.listing.failure;
  WalkSubdirectories(read_ahead, top, root, handlers);
  if (settings.include_root && listed.holds_git) {
    std::optional<NativeString> ceiling = AbsolutePath(listed.opening.directory);
    if (ceiling) ceiling = JoinPath(*ceiling, NativeFromAscii(".."));
    handlers.on_repository(FoundRepository{std::move(listed.opening.directory), root, std::nullopt,
                                           std::move(ceiling)});
  }
  return std::nullopt;
}

}  // namespace verstamp
