#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

// What stands under a name in a directory before it is replaced.
struct ExistingFile {
  enum class Kind {
    kMissing,   // nothing: the file can be created
    kReadable,  // a regular file this process may read and write; its first
                // bytes are in `head`
    kRefused,   // a link, a directory, a device, a FIFO, a file that cannot
                // be read or written, or one another program holds open
                // without sharing: it is not to be touched
  };
  Kind kind = Kind::kMissing;
  std::string head;
  // Its permissions (POSIX mode bits, Windows attributes), which the file
  // that replaces it keeps.
  std::uint32_t permissions = 0;
  // Its last modification time.
  std::optional<FileTime> modified;
  // Refused only because no descriptor or handle was left to open it: one
  // may be free later.
  bool exhausted = false;
};

// Looks at `name` in `directory` without following a link, without waiting
// on a FIFO and without opening anything but a regular file; reads at most
// `head_limit` bytes of it.
ExistingFile InspectFile(const Directory& directory, const NativeString& name,
                         std::size_t head_limit);

enum class WriteOutcome {
  kWritten,
  kNotCreated,  // no temporary file could be made: nothing changed
  kExhausted,   // as kNotCreated, for want of a descriptor or handle for it
  kNotWritten,  // writing or replacing failed: the old file is as it was
};

// Replaces `name` in `directory` with a file holding `bytes`, whole: the
// bytes go into a temporary file beside it (named after it, so a file left by
// a killed run says what it is), which gets `existing`'s permissions and the
// times `times` (all the platform lets a program set; nothing leaves the
// time of writing) and is then renamed over `name`. A reader, or another run,
// sees the old file or the new one, never a mix. No temporary file stays
// after a failure or an interrupt.
WriteOutcome WriteReplacement(const Directory& directory, const NativeString& name,
                              std::string_view bytes, const ExistingFile& existing,
                              std::optional<FileTime> times);

}  // namespace verstamp
