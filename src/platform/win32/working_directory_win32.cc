#include "platform/working_directory.h"

namespace verstamp {

std::optional<WorkingDirectoryRefusal> RefusalAsWorkingDirectory(const Directory& directory) {
  const std::optional<PlainPathFault> fault = WorkingDirectoryFaultOf(directory.system_path());
  if (!fault) return std::nullopt;
  return WorkingDirectoryRefusal{fault->fault, NativeString(fault->name)};
}

}  // namespace verstamp
