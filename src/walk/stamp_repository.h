#pragma once

#include <optional>

#include "git/version_query.h"
#include "platform/clock.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "walk/repository_outcome.h"

namespace verstamp {

struct StampSettings {
  // The clock of every date and time line (SOURCE_DATE_EPOCH); nothing reads
  // the system clock for each repository.
  std::optional<ClockReading> fixed_clock;
  bool rebuild_on_change = false;
};

// Stamps the repository at `path`: asks git for its version and writes both
// headers. `listed_creation_time` is the directory's creation time where
// its parent's listing reported one. Depends on no process-wide state, so
// repositories can be handled side by side.
RepositoryOutcome StampRepository(const NativeString& path,
                                  std::optional<FileTime> listed_creation_time,
                                  const StampSettings& settings, const GitRunner& git);

}  // namespace verstamp
