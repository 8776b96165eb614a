#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/native_string.h"
#include "walk/repository_outcome.h"
#include "walk/stamp_repository.h"

namespace verstamp {

// One step of the walk as it is shown: a repository's outcome, or a
// directory below the root that could not be opened or listed because the
// process had no descriptor or handle left (its subtree is not walked).
struct WalkReport {
  std::optional<RepositoryOutcome> outcome;
  NativeString unwalked_path;
  NativeString reason;  // in the system's words
};

struct WalkHandlers {
  // Stamps a repository, a directory that holds ".git", once the walk has
  // come past its subtree: on the job threads, several at once, when there
  // are any.
  std::function<RepositoryOutcome(const FoundRepository&)> stamp;
  // Each report, on the calling thread, in the walk's depth-first order:
  // repositories innermost first, whatever order they were stamped in.
  std::function<void(WalkReport&&)> report;
};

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
};

// Walks every directory below `root` depth first, each one opened through
// the directory that holds it and never through a link, so the walk cannot
// leave the tree, and stamps the repositories it finds. The reports are the
// same, in the same order, however many jobs and threads. A directory below
// the root that cannot be opened or listed is skipped; when the root cannot
// be, nothing is visited and the system's reason is returned.
std::optional<NativeString> WalkTree(const NativeString& root, const WalkSettings& settings,
                                     const WalkHandlers& handlers);

}  // namespace verstamp
