#pragma once

#include <string_view>

#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

enum class WriteOutcome { kWritten, kOpenFailed, kWriteFailed };

// Creates the file or truncates an existing one, and writes `bytes` into it.
// A path that is a link is never written through: that counts as a failed
// open. After a failed write the file is left empty rather than half-written.
WriteOutcome WriteWholeFile(const NativeString& path, std::string_view bytes);

// Sets the file's times (all the platform lets a program set) to `time`.
// Failures are silent: the file then keeps the time of writing.
void StampFileTimes(const NativeString& path, FileTime time);

}  // namespace verstamp
