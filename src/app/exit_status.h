#pragma once

namespace verstamp {

// What a run's exit status says. An interrupt ends the process with 128 plus
// the signal's number instead (platform/posix/cleanup_posix.h).
enum class ExitStatus {
  kDone = 0,        // every repository was handled (or --strict saw no error)
  kErrorShown = 1,  // --strict and some line shows an error, or start-up failed
  kUsageError = 2,  // bad options, ROOT or SOURCE_DATE_EPOCH: nothing stamped
};

}  // namespace verstamp
