#include "walk/stamp_repository.h"

#include "header/header_text.h"
#include "platform/clock.h"

namespace verstamp {

RepositoryOutcome StampRepository(const NativeString& parent, const DirectoryEntry& entry,
                                  const GitRunner& git) {
  RepositoryOutcome outcome;
  outcome.path = JoinPath(parent, entry.name);
  // Read before anything is written in the directory.
  const std::optional<FileTime> stamp = RepositoryStampTime(outcome.path, entry);
  outcome.answer = QueryVersion(git, outcome.path);
  if (!outcome.answer.version.empty()) {
    outcome.headers =
        WriteHeaderFiles(outcome.path, BuildHeaderText(outcome.answer.version, ReadClock()), stamp);
  }
  return outcome;
}

}  // namespace verstamp
