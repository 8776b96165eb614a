#pragma once

#include <functional>

#include "platform/directory.h"
#include "platform/native_string.h"

namespace verstamp {

// Called for a repository directory `entry` found in `parent`.
using RepositoryHandler =
    std::function<void(const NativeString& parent, const DirectoryEntry& entry)>;

// Visits every directory below `path` depth first and hands each one that
// holds a ".git" to `on_repository`, after its own subtree: repositories are
// handled innermost first. `path` itself is never tested for ".git".
void WalkDirectory(const NativeString& path, const RepositoryHandler& on_repository);

}  // namespace verstamp
