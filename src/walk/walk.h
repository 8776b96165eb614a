#pragma once

#include <functional>
#include <optional>

#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

// Called for a repository directory at `path`, with its creation time where
// its parent's listing reported one.
using RepositoryHandler =
    std::function<void(const NativeString& path, std::optional<FileTime> listed_creation_time)>;

// Visits every directory below `root` depth first and hands each one that
// holds a ".git" to `on_repository`, after its own subtree: repositories are
// handled innermost first. `root` itself is never tested for ".git". A
// directory below it that cannot be listed is skipped; when `root` cannot be
// listed, nothing is visited and the system's reason is returned.
std::optional<NativeString> WalkDirectory(const NativeString& root,
                                          const RepositoryHandler& on_repository);

}  // namespace verstamp
