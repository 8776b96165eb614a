#pragma once

#include <cstddef>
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

struct WalkSettings {
  // Hand on the root itself too, last, when it holds ".git".
  bool include_root = false;
  // Threads that open and list directories ahead of the walk, and how many
  // directories they may hold open ahead of it (see ReadAhead).
  std::size_t read_ahead_threads = 0;
  std::size_t read_ahead_window = 0;
};

// Visits every directory below `root` depth first, each one opened through
// the directory that holds it and never through a link, so the walk cannot
// leave the tree. The order is the same however many threads read ahead. A
// directory below the root that cannot be opened or listed is skipped; when
// the root cannot be, nothing is visited and the system's reason is
// returned.
std::optional<NativeString> WalkTree(const NativeString& root, const WalkSettings& settings,
                                     const WalkHandlers& handlers);

}  // namespace verstamp
