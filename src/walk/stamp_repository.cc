#include "walk/stamp_repository.h"

#include "header/header_files.h"
#include "header/header_text.h"
#include "platform/directory.h"

namespace verstamp {

RepositoryOutcome StampRepository(const NativeString& path,
                                  std::optional<FileTime> listed_creation_time,
                                  const StampSettings& settings, const GitRunner& git) {
  RepositoryOutcome outcome;
  outcome.path = path;
  // Read before anything is written in the directory.
  const HeaderTimes times{RepositoryStampTime(path, listed_creation_time),
                          settings.rebuild_on_change};
  outcome.answer = QueryVersion(git, path);
  if (!outcome.answer.version.empty()) {
    const ClockReading clock = settings.fixed_clock.value_or(ReadClock());
    outcome.headers = WriteHeaderFiles(path, outcome.answer.version,
                                       BuildHeaderText(outcome.answer.version, clock), times);
  }
  return outcome;
}

}  // namespace verstamp
