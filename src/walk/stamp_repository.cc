#include "walk/stamp_repository.h"

#include "header/header_files.h"
#include "header/header_text.h"

namespace verstamp {

RepositoryOutcome StampRepository(const FoundRepository& repository, const StampSettings& settings,
                                  const GitRunner& git) {
  RepositoryOutcome outcome;
  outcome.path = repository.path;
  // Read before anything is written in the directory.
  const StampTime stamp =
      RepositoryStampTime(repository.directory, repository.listed_creation_time);
  outcome.answer = QueryVersion(
      git, GitWorkTree{&repository.directory, repository.git_ceiling, settings.git_time_limit});
  if (!outcome.answer.version.empty()) {
    const ClockReading clock = settings.fixed_clock.value_or(ReadClock());
    outcome.headers = WriteHeaderFiles(repository.directory, outcome.answer.version,
                                       BuildHeaderText(outcome.answer.version, clock),
                                       HeaderTimes{stamp.time, settings.rebuild_on_change});
    if (stamp.is_modification_time && stamp.time) {
      RestoreModificationTime(repository.directory, *stamp.time);
    }
  }
  return outcome;
}

}  // namespace verstamp
