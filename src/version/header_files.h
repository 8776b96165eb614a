#pragma once

#include <optional>
#include <string>

#include "framework/file_time.h"
#include "framework/native_string.h"
#include "framework/text.h"

namespace verstamp {

// version.h as bytes: UTF-16 little-endian, no byte-order mark.
std::string Utf16LeBytes(TextView text);

// Writes version.h and version_mb.h into `repository` and stamps both with
// `stamp`. Appends the messages for files that could not be written to
// `console`; a failure with one file never stops the other.
void WriteHeaderFiles(const NativeString& repository, TextView header,
                      std::optional<FileTime> stamp, NativeString& console);

}  // namespace verstamp
