#pragma once

#include <optional>

#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "util/release_wait.h"
#include "util/text.h"

namespace verstamp {

// What became of one header file.
enum class HeaderOutcome {
  kWritten,
  kNotCreated,  // it may not be written (or nothing can be created beside
                // it) and is untouched
  kNotWritten,  // writing or replacing it failed; it is as it was
  kForeign,     // a file of the project's own stands there and is untouched
};

struct HeaderOutcomes {
  HeaderOutcome version_h = HeaderOutcome::kWritten;
  HeaderOutcome version_mb_h = HeaderOutcome::kWritten;

  friend bool operator==(const HeaderOutcomes&, const HeaderOutcomes&) = default;
};

struct HeaderTimes {
  // The time written headers are back-dated to; nothing leaves them at the
  // time of writing.
  std::optional<FileTime> back_date;
  // Decided for each header from what that file held just before it is
  // replaced: one whose version differs from `version` (or that did not
  // exist) is left at the time of writing, so that builds that compare
  // times recompile what includes it; one that held the same version keeps
  // the times it has, so that a build that notices any change of a time
  // (Ninja, after the stamp ran) sees none.
  bool rebuild_on_change = false;
};

// The earlier modification time of version.h and version_mb.h in
// `repository`, of those that are verstamp's own; nothing when neither is.
std::optional<FileTime> EarliestOwnHeaderTime(const Directory& repository);

// Writes version.h and version_mb.h into `repository`: `header` as made from
// `version`. A failure with one file never stops the other. A file that
// cannot be looked at or replaced for want of a descriptor is tried again
// each time `release_wait` (when there is one) says another job has given
// some back.
HeaderOutcomes WriteHeaderFiles(const Directory& repository, TextView version, TextView header,
                                const HeaderTimes& times, ReleaseWait* release_wait);

}  // namespace verstamp
