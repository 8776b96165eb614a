#include "walk/walk.h"

#include "platform/directory.h"

namespace verstamp {
namespace {

const NativeString& GitMarker() {
  static const NativeString marker = NativeFromAscii(".git");
  return marker;
}

void WalkSubdirectories(const Directory& directory, const NativeString& path,
                        const std::vector<DirectoryEntry>& subdirectories,
                        const WalkHandlers& handlers) {
  for (const DirectoryEntry& entry : subdirectories) {
    NativeString child_path = JoinPath(path, entry.name);
    DirectoryOpening child = OpenSubdirectory(directory, entry.name);
    if (child.status == DirectoryOpening::Status::kExhausted) {
      handlers.on_exhausted(child_path, child.failure);
    }
    if (child.status != DirectoryOpening::Status::kOpened) continue;
    // The listing is read whole before any child is visited, so only the
    // directories on the way down stay open.
    const Listing listing = ListSubdirectories(child.directory);
    if (listing.exhausted) handlers.on_exhausted(child_path, *listing.failure);
    if (!listing.failure) {
      WalkSubdirectories(child.directory, child_path, listing.subdirectories, handlers);
    }
    if (HasEntry(child.directory, GitMarker())) {
      handlers.on_repository(FoundRepository{std::move(child.directory), std::move(child_path),
                                             entry.created, AbsolutePath(directory)});
    }
  }
}

}  // namespace

std::optional<NativeString> WalkTree(const NativeString& root, bool include_root,
                                     const WalkHandlers& handlers) {
  DirectoryOpening opened = OpenRootDirectory(root);
  if (opened.status != DirectoryOpening::Status::kOpened) return opened.failure;
  const Listing listing = ListSubdirectories(opened.directory);
  if (listing.failure) return listing.failure;
  WalkSubdirectories(opened.directory, root, listing.subdirectories, handlers);
  if (include_root && HasEntry(opened.directory, GitMarker())) {
    std::optional<NativeString> ceiling = AbsolutePath(opened.directory);
    if (ceiling) ceiling = JoinPath(*ceiling, NativeFromAscii(".."));
    handlers.on_repository(
        FoundRepository{std::move(opened.directory), root, std::nullopt, std::move(ceiling)});
  }
  return std::nullopt;
}

}  // namespace verstamp
