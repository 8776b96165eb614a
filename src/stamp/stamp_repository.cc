#include "stamp/stamp_repository.h"

#include "git/git_ceiling.h"
#include "header/header_files.h"
#include "header/header_text.h"
#include "header/utc_clock.h"

namespace verstamp {
namespace {

// The time the headers are back-dated to, read before anything is written
// in the directory.
StampTime ReadStampTime(const FoundRepository& repository) {
  const Directory& directory = *repository.directory;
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
  return stamp;
}

HeaderOutcomes WriteStamp(const FoundRepository& repository, const StampTime& stamp,
                          TextView version, TextView header, const StampSettings& settings) {
  const Directory& directory = *repository.directory;
  const HeaderOutcomes written = WriteHeaderFiles(
      directory, version, header, HeaderTimes{stamp.time, settings.rebuild_on_change},
      repository.release_wait);
  if (stamp.is_modification_time && stamp.time) {
    RestoreModificationTime(directory, *stamp.time);
  }
  return written;
}

// The clock of a described repository's date and time lines; a commit time
// git did not give is noted in `outcome`.
ClockReading RepositoryClock(const StampSettings& settings, const GitRunner& git,
                             const GitWorkTree& work_tree, RepositoryOutcome& outcome) {
  if (settings.fixed_clock) return *settings.fixed_clock;
  if (!settings.commit_time) return ReadClock();
  if (const std::optional<std::int64_t> seconds = QueryCommitTime(git, work_tree, outcome.answer)) {
    return UtcClockReading(*seconds);
  }
  outcome.commit_time_unread = true;
  return ReadClock();
}

}  // namespace

RepositoryOutcome StampRepository(const FoundRepository& repository, const StampSettings& settings,
                                  const GitRunner& git) {
  const Directory& directory = *repository.directory;
  RepositoryOutcome outcome;
  outcome.path = repository.path;
  const StampTime stamp = ReadStampTime(repository);
  const GitWorkTree work_tree{&directory, CeilingEntry(repository.git_ceiling, directory),
                              settings.git_time_limit, repository.release_wait};
  outcome.answer = QueryVersion(git, work_tree);
  if (const Result<Text>& version = outcome.answer.version) {
    const ClockReading clock = RepositoryClock(settings, git, work_tree, outcome);
    outcome.headers =
        WriteStamp(repository, stamp, *version, BuildHeaderText(*version, clock), settings);
  }
  return outcome;
}

RepositoryOutcome StampFallback(const FoundRepository& tree, TextView text,
                                const StampSettings& settings) {
  RepositoryOutcome outcome;
  outcome.path = tree.path;
  const StampTime stamp = ReadStampTime(tree);
  outcome.answer.version = Text(text);
  const ClockReading clock = settings.fixed_clock.value_or(ReadClock());
  outcome.headers = WriteStamp(tree, stamp, text, BuildFallbackHeaderText(text, clock), settings);
  return outcome;
}

}  // namespace verstamp
