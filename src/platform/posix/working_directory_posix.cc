#include "platform/working_directory.h"

namespace verstamp {

// A child starts in the held descriptor's directory: no path is handed on.
std::optional<WorkingDirectoryRefusal> RefusalAsWorkingDirectory(const Directory& /*directory*/) {
  return std::nullopt;
}

}  // namespace verstamp
