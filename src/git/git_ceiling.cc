#include "git/git_ceiling.h"

namespace verstamp {

bool FitsInPathList(const NativeString& path) {
  return !path.empty() && path.find(kPathListSeparator) == NativeString::npos;
}

std::optional<NativeString> CeilingEntry(const std::optional<NativeString>& parent_path,
                                         const Directory& repository) {
  if (parent_path && FitsInPathList(*parent_path)) return parent_path;
  std::optional<NativeString> through_handle = ParentThroughHandle(repository);
  if (through_handle && FitsInPathList(*through_handle)) return through_handle;
  return std::nullopt;
}

}  // namespace verstamp
