#include "app/run.h"

#include "platform/console.h"
#include "platform/startup.h"
#include "walk/console_line.h"
#include "walk/stamp_repository.h"
#include "walk/walk.h"

namespace verstamp {

int RunVerstamp(std::span<const NativeString> arguments) {
  if (const std::optional<std::string_view> failure = StartPlatform()) {
    WriteToConsole(NativeFromAscii(*failure));
    return 1;
  }
  if (arguments.size() != 2) {
    WriteToConsole(NativeFromAscii("no path or many path"));
    return 0;
  }
  // An empty root would make the first listing "/*.*" on Windows, the root of
  // the current drive: every repository on it would be stamped.
  if (arguments[1].empty()) return 0;
  const SystemGit git;
  WalkDirectory(arguments[1], [&git](const NativeString& parent, const DirectoryEntry& entry) {
    WriteToConsole(ConsoleLine(StampRepository(parent, entry, git)));
  });
  return 0;
}

}  // namespace verstamp
