#pragma once

#include <optional>

#include "platform/directory.h"
#include "platform/native_string.h"

namespace verstamp {

// Whether `path` can stand as one entry of GIT_CEILING_DIRECTORIES: git
// splits that list at every separator and knows no quoting, so a path that
// holds one would become two other paths.
bool FitsInPathList(const NativeString& path);

// The GIT_CEILING_DIRECTORIES entry that keeps git from looking for a
// repository in the parent of `repository` or above it: `parent_path` (that
// parent's absolute path, as the walk found it) when it fits in the list,
// else the parent named through the held directory where the platform can.
// Nothing when neither can be given: git must then not be run there, since
// it could describe an enclosing repository.
std::optional<NativeString> CeilingEntry(const std::optional<NativeString>& parent_path,
                                         const Directory& repository);

}  // namespace verstamp
