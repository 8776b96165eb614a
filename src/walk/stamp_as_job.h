#pragma once

#include <utility>

#include "walk/found_repository.h"
#include "walk/walk.h"

namespace verstamp {

// Stamps a found repository as one of the jobs its ReleaseWait counts.
inline WalkReport StampAsJob(const WalkHandlers& handlers, FoundRepository found) {
  ReleaseWait* const release_wait = found.release_wait;
  if (release_wait != nullptr) release_wait->JobBegins();
  WalkReport report = handlers.stamp(found);
  // Its directory is let go before its end is counted, so that a step
  // waiting for that end finds the descriptor free when this job held the
  // last of it.
  found.directory.reset();
  if (release_wait != nullptr) release_wait->JobEnds();
  return report;
}

}  // namespace verstamp
