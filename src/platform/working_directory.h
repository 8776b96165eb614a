#pragma once

#include <optional>

#include "platform/directory.h"
#include "platform/native_string.h"
#include "platform/working_directory_rule.h"

namespace verstamp {

// Why no program can be started in a held directory, said before one is
// tried, so that the caller can tell why rather than count a start that
// failed.
struct WorkingDirectoryRefusal {
  WorkingDirectoryFault fault = WorkingDirectoryFault::kTooLong;
  // The name in the directory's path the fault is about; empty for kTooLong.
  NativeString name;

  friend bool operator==(const WorkingDirectoryRefusal&, const WorkingDirectoryRefusal&) = default;
};

// Nothing on POSIX, where a child is started in the held directory itself;
// on Windows what WorkingDirectoryFaultOf finds in its path.
std::optional<WorkingDirectoryRefusal> RefusalAsWorkingDirectory(const Directory& directory);

}  // namespace verstamp
