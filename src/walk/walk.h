#pragma once

#include <functional>
#include <optional>

#include "platform/native_string.h"
#include "walk/stamp_repository.h"

namespace verstamp {

struct WalkHandlers {
  // A directory that holds ".git", after its own subtree: repositories come
  // innermost first.
  std::function<void(FoundRepository&&)> on_repository;
  // A directory that could not be opened or listed because the process had
  // no descriptor or handle left; its subtree is not walked.
  std::function<void(const NativeString& path, const NativeString& reason)> on_exhausted;
};

// Visits every directory below `root` depth first, each one opened through
// the directory that holds it and never through a link, so the walk cannot
// leave the tree. `root` itself is handed on last, after everything below
// it, when `include_root` asks for it and it holds ".git". A directory below
// the root that cannot be opened or listed is skipped; when the root cannot
// be, nothing is visited and the system's reason is returned.
std::optional<NativeString> WalkTree(const NativeString& root, bool include_root,
                                     const WalkHandlers& handlers);

}  // namespace verstamp
