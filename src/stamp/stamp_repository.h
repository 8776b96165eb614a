#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "git/version_query.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "stamp/repository_outcome.h"
#include "templates/template_path.h"
#include "util/release_wait.h"
#include "walk/found_repository.h"

namespace verstamp {

struct StampSettings {
  // The clock of every date and time line (SOURCE_DATE_EPOCH); nothing reads
  // the system clock for each repository.
  std::optional<ClockReading> fixed_clock;
  // Without a fixed clock, each repository's date and time lines are its
  // HEAD's committer time (--commit-time), read in UTC, so that the same
  // commit gives the same headers; the system clock where git gives none.
  bool commit_time = false;
  bool rebuild_on_change = false;
  DescribeSettings describe;
  std::chrono::milliseconds git_time_limit{60'000};
  // List the headers in the repository's local exclude file (--hide-headers).
  bool hide_headers = false;
  // The templates filled in each repository that holds them (--template).
  std::vector<TemplateSetting> templates;
};

// Stamps one repository: asks git for its version and writes both headers.
// Depends on no process-wide state, so repositories can be handled side by
// side.
RepositoryOutcome StampRepository(const FoundRepository& repository, const StampSettings& settings,
                                  const GitRunner& git);

// Stamps a tree that holds no ".git" (ROOT, with --fallback) as if git had
// described it as `text`; git is not run, so the date and time lines are
// the fixed clock's, else the system clock's. The headers' times follow the
// rules of a repository's.
RepositoryOutcome StampFallback(const FoundRepository& tree, TextView text,
                                const StampSettings& settings);

}  // namespace verstamp
