#include "walk/walk.h"

#include "platform/directory.h"

namespace verstamp {
namespace {

bool IsSelfOrParent(const NativeString& name) {
  return name == NativeFromAscii(".") || name == NativeFromAscii("..");
}

void WalkSubdirectories(const NativeString& path, const std::vector<DirectoryEntry>& subdirectories,
                        const RepositoryHandler& on_repository) {
  const NativeString git_marker = NativeFromAscii(".git");
  for (const DirectoryEntry& entry : subdirectories) {
    if (IsSelfOrParent(entry.name)) continue;
    const NativeString child = JoinPath(path, entry.name);
    // The listing is read whole before any child is visited: no directory
    // stays open while the subtree below it is walked.
    const Listing listing = ListSubdirectories(child);
    if (!listing.failure) WalkSubdirectories(child, listing.subdirectories, on_repository);
    if (PathExists(JoinPath(child, git_marker))) on_repository(child, entry.created);
  }
}

}  // namespace

std::optional<NativeString> WalkDirectory(const NativeString& root,
                                          const RepositoryHandler& on_repository) {
  const Listing listing = ListSubdirectories(root);
  if (listing.failure) return listing.failure;
  WalkSubdirectories(root, listing.subdirectories, on_repository);
  return std::nullopt;
}

}  // namespace verstamp
