#pragma once

#include <string_view>

#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/native_string.h"

namespace verstamp {

// A path a program printed, in the platform's form: the bytes as they are on
// POSIX; on Windows decoded from UTF-8, the form git for Windows prints.
NativeString NativePathFromOutput(std::string_view bytes);

// Opens the directory `path` names: absolute, or relative to `base` (never to
// this process's working directory, which no step of a repository's sequence
// uses). Links along the way, the last name's included, are followed, as the
// program that printed the path follows them. Fails as OpenRootDirectory
// does; an empty path is refused.
Result<Directory> OpenDirectoryAtPath(const Directory& base, const NativeString& path);

// Makes the subdirectory `name` of `parent`, with the default permissions;
// refused when something stands there already.
Result<void> MakeSubdirectory(const Directory& parent, const NativeString& name);

}  // namespace verstamp
