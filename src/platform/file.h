#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

// What stands at a path that is about to be written.
struct ExistingFile {
  enum class Kind {
    kMissing,   // nothing: the file can be created
    kReadable,  // a regular file, whose first bytes are in `head`
    kRefused,   // a link, a directory, a device, a FIFO, or a file that
                // cannot be read: it is not to be touched
  };
  Kind kind = Kind::kMissing;
  std::string head;
};

// Looks at `path` without following a link, without waiting on a FIFO and
// without opening anything but a regular file; reads at most `head_limit`
// bytes of it.
ExistingFile InspectFile(const NativeString& path, std::size_t head_limit);

enum class WriteOutcome { kWritten, kOpenFailed, kWriteFailed };

// Creates the file or truncates an existing one, and writes `bytes` into it.
// A path that is a link is never written through: that counts as a failed
// open. After a failed write the file is left empty rather than half-written.
WriteOutcome WriteWholeFile(const NativeString& path, std::string_view bytes);

// Sets the file's times (all the platform lets a program set) to `time`.
// Failures are silent: the file then keeps the time of writing.
void StampFileTimes(const NativeString& path, FileTime time);

}  // namespace verstamp
