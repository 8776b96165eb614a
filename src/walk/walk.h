#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/failure.h"
#include "platform/native_string.h"
#include "walk/found_repository.h"

namespace verstamp {

// What shows one step of the walk, called on the calling thread in the
// walk's depth-first order. The walk knows nothing of what a stamp comes to:
// it only keeps each report until those before it have been made.
using WalkReport = std::function<void()>;

struct WalkHandlers {
  // Stamps a repository once the walk has come past its subtree, on the job
  // threads, several at once, when there are any; what it returns reports
  // the outcome: repositories innermost first, whatever order they were
  // stamped in.
  std::function<WalkReport(const FoundRepository&)> stamp;
  // Reports a directory below the root that could not be opened or listed
  // because the process had no descriptor or handle left (its subtree is not
  // walked), with the system's reason; in the walk's order too.
  std::function<void(const NativeString& path, const NativeString& reason)> unwalked;
  // With include_root, stamps a root that holds no ".git" (a release
  // archive stamped with a text of the caller's), last, as `stamp` would
  // stamp it; a root without ".git" is not stamped when this is empty.
  std::function<WalkReport(const FoundRepository&)> stamp_root_without_git;
};

// Whether a directory below the root is left out, neither walked nor
// stamped, given its path relative to the root (its names joined by "/").
using PruneRule = std::function<bool(std::basic_string_view<NativeChar> relative_path)>;

struct WalkSettings {
  // Stamp the root itself too, last, when it holds ".git".
  bool include_root = false;
  // Repositories stamped at once; with one, each is stamped as the walk
  // comes to it.
  std::size_t jobs = 1;
  // Threads that walk parts of the tree side by side, and how many reports
  // may wait for the ones before them (see ParallelWalk). With no threads
  // the calling thread walks alone and stamps each repository as it comes
  // to it, whatever the number of jobs.
  std::size_t threads = 0;
  std::size_t window = 0;
  // Directories the threads may hold open together before all but the one
  // walking earliest wait (see ParallelWalk); no bound when 0.
  std::size_t descriptors = 0;
  // Directories left out of the walk; none when empty. The root never is.
  PruneRule prune = nullptr;
};

// What a walk saw of its root.
struct WalkSummary {
  // The root holds ".git": it is a working tree itself.
  bool root_holds_git = false;
};

// Walks every directory below `root` depth first, each one opened through
// the directory that holds it and never through a link, so the walk cannot
// leave the tree, and stamps the repositories it finds. The reports are the
// same, in the same order, however many jobs and threads. A directory below
// the root that cannot be opened or listed is skipped; when the root cannot
// be, nothing is visited and why is returned.
Result<WalkSummary> WalkTree(const NativeString& root, const WalkSettings& settings,
                             const WalkHandlers& handlers);

}  // namespace verstamp
