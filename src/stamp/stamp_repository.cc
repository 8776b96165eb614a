#include "stamp/stamp_repository.h"

#include "exclude/hide_headers.h"
#include "git/git_ceiling.h"
#include "header/header_files.h"
#include "header/header_text.h"

namespace verstamp {

RepositoryOutcome StampRepository(const FoundRepository& repository, const StampSettings& settings,
                                  const GitRunner& git) {
  const Directory& directory = *repository.directory;
  RepositoryOutcome outcome;
  outcome.path = repository.path;
  // Read before anything is written in the directory.
  StampTime stamp = RepositoryStampTime(directory, repository.listed_creation_time);
  if (stamp.is_modification_time && stamp.time) {
    // Another run writing its headers here moves the directory's time until
    // it puts it back; the headers an earlier run back-dated still hold the
    // time it stamped with.
    if (const std::optional<FileTime> earlier = EarliestOwnHeaderTime(directory);
        earlier && *earlier < *stamp.time) {
      stamp.time = earlier;
    }
  }
  const GitWorkTree work_tree{&directory, CeilingEntry(repository.git_ceiling, directory),
                              settings.git_time_limit, repository.release_wait};
  outcome.answer = QueryVersion(git, work_tree, settings.describe);
  if (const Result<Text>& version = outcome.answer.version) {
    const ClockReading clock = settings.fixed_clock.value_or(ReadClock());
    outcome.headers = WriteHeaderFiles(directory, *version, BuildHeaderText(*version, clock),
                                       HeaderTimes{stamp.time, settings.rebuild_on_change},
                                       repository.release_wait);
    // A header of the project's own is most likely tracked, and the
    // repository's git set up as the project wants it: it is left alone.
    if (settings.hide_headers && outcome.headers->version_h != HeaderOutcome::kForeign &&
        outcome.headers->version_mb_h != HeaderOutcome::kForeign) {
      outcome.hidden = HideHeaders(git, work_tree);
    }
    if (stamp.is_modification_time && stamp.time) {
      RestoreModificationTime(directory, *stamp.time);
    }
  }
  return outcome;
}

}  // namespace verstamp
