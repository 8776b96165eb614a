#pragma once

#include <memory>
#include <optional>

#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "util/release_wait.h"

namespace verstamp {

// A repository the walk found, a directory holding ".git", held open. The
// walk may still be listing below it through the same directory, which is
// why it is shared.
struct FoundRepository {
  std::shared_ptr<const Directory> directory;
  NativeString path;  // as the walk formed it from the root as typed
  // Its creation time where its parent's listing reported one.
  std::optional<FileTime> listed_creation_time;
  // Its parent's absolute path, where git must stop looking upward (see
  // CeilingEntry); nothing where the platform cannot tell.
  std::optional<NativeString> git_ceiling;
  // What a step short of descriptors or processes waits on (see
  // ReleaseWait); nothing: it fails at once.
  ReleaseWait* release_wait = nullptr;
};

// The one place a FoundRepository is made: the parent's absolute path is
// taken from `parent`, the directory it was opened through; the root has
// none, and its own path with ".." stands in.
FoundRepository FindRepository(std::shared_ptr<const Directory> directory, NativeString path,
                               std::optional<FileTime> listed_creation_time,
                               const Directory* parent, ReleaseWait* release_wait);

}  // namespace verstamp
