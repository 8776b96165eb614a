#include "app/run.h"

#include "framework/console.h"
#include "framework/startup.h"
#include "version/version_query.h"
#include "walk/repository.h"
#include "walk/walk.h"

namespace verstamp {

int RunVerstamp(std::span<const NativeString> arguments) {
  switch (StartFramework()) {
    case StartupStatus::kReady:
      break;
    case StartupStatus::kNoModuleHandle:
      WriteToConsole(NativeFromAscii("Fatal Error: GetModuleHandle failed\n"));
      return 1;
    case StartupStatus::kInitializationFailed:
      WriteToConsole(NativeFromAscii("Fatal Error: MFC initialization failed\n"));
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
    WriteToConsole(ProcessRepository(parent, entry, git));
  });
  return 0;
}

}  // namespace verstamp
