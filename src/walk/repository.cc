#include "walk/repository.h"

#include "framework/clock.h"
#include "framework/console.h"
#include "version/header_files.h"
#include "version/header_text.h"

namespace verstamp {

NativeString ProcessRepository(const NativeString& parent, const DirectoryEntry& entry,
                               const GitRunner& git) {
  const NativeString repository = JoinPath(parent, entry.name);
  // Read before anything is written in the directory.
  const std::optional<FileTime> stamp = RepositoryStampTime(repository, entry);
  NativeString console;
  const Text version = QueryVersion(git, repository, console);
  if (version.empty()) {
    AppendAscii(console, "git ERROR");
  } else {
    console += ConsoleTextOf(version);
    WriteHeaderFiles(repository, BuildHeaderText(version, ReadClock()), stamp, console);
  }
  console.push_back('\t');
  console.append(repository);
  AppendAscii(console, "\r\n");
  return console;
}

}  // namespace verstamp
