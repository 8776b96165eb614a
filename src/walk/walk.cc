#include "walk/walk.h"

namespace verstamp {
namespace {

bool IsSelfOrParent(const NativeString& name) {
  return name == NativeFromAscii(".") || name == NativeFromAscii("..");
}

}  // namespace

void WalkDirectory(const NativeString& path, const RepositoryHandler& on_repository) {
  // The listing is read whole before any child is visited: no directory
  // stays open while the subtree below it is walked.
  const std::optional<std::vector<DirectoryEntry>> subdirectories = ListSubdirectories(path);
  if (!subdirectories) return;
  const NativeString git_marker = NativeFromAscii(".git");
  for (const DirectoryEntry& entry : *subdirectories) {
    if (IsSelfOrParent(entry.name)) continue;
    const NativeString child = JoinPath(path, entry.name);
    WalkDirectory(child, on_repository);
    if (PathExists(JoinPath(child, git_marker))) on_repository(path, entry);
  }
}

}  // namespace verstamp
