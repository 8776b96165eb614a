#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "git/version_query.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "util/release_wait.h"
#include "walk/repository_outcome.h"

namespace verstamp {

struct StampSettings {
  // The clock of every date and time line (SOURCE_DATE_EPOCH); nothing reads
  // the system clock for each repository.
  std::optional<ClockReading> fixed_clock;
  bool rebuild_on_change = false;
  std::chrono::milliseconds git_time_limit{60'000};
};

// A repository the walk found, held open. The walk may still be listing
// below it through the same directory, which is why it is shared.
struct FoundRepository {
  std::shared_ptr<const Directory> directory;
  NativeString path;  // as the walk formed it from the root as typed
  // Its creation time where its parent's listing reported one.
  std::optional<FileTime> listed_creation_time;
  // Its parent's absolute path, where git must stop looking upward (see
  // CeilingEntry); nothing where the platform cannot tell.
  std::optional<NativeString> git_ceiling;
  // What a step short of descriptors or processes waits on (see
  // ReleaseWait); nothing: it fails at once.
  ReleaseWait* release_wait = nullptr;
};

// Stamps one repository: asks git for its version and writes both headers.
// Depends on no process-wide state, so repositories can be handled side by
// side.
RepositoryOutcome StampRepository(const FoundRepository& repository, const StampSettings& settings,
                                  const GitRunner& git);

}  // namespace verstamp
