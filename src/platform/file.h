#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

// Who owns a file (POSIX user and group numbers).
struct FileOwner {
  std::uint32_t user = 0;
  std::uint32_t group = 0;

  friend bool operator==(const FileOwner&, const FileOwner&) = default;
};

// What stands under a name in a directory before it is replaced (or read).
struct ExistingFile {
  enum class Kind {
    kMissing,   // nothing: the file can be created
    kReadable,  // a regular file this process may read and write (for
                // InspectFileToRead: read); its first bytes are in `head`
    kRefused,   // a link, a directory, a device, a FIFO, a read-only file
                // (see InspectFile), a file that cannot be read or written, or
                // one another program holds open without sharing: it is not
                // to be touched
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
  // Why it is refused, to be shown: the system's words, or verstamp's
  // ("read-only", "a link or not a regular file").
  NativeString reason;
  // Its owner, which the file that replaces it gets where this process may
  // give it (POSIX); nothing on Windows, where a new file's owner is the
  // system's choice.
  std::optional<FileOwner> owner;
};

// Looks at `name` in `directory` before it is replaced, without following a
// link, without waiting on a FIFO and without opening anything but a regular
// file; reads at most `head_limit` bytes of it. A read-only file is refused
// whoever runs, root and administrators included, whose opening for writing
// would pass: on POSIX one whose owner has no write permission (mode bit
// 0200, as `chmod a-w` or `chmod u-w` leaves it), on Windows one with the
// read-only attribute; as is one this process may not open for writing (its
// permissions, a read-only file system, another program's hold).
ExistingFile InspectFile(const Directory& directory, const NativeString& name,
                         std::size_t head_limit);

// As InspectFile, for a file that is only read (a template): it is opened
// for reading alone, so one this process may read is kReadable whether or
// not anyone may write it; links, FIFOs and anything but a regular file are
// refused all the same.
ExistingFile InspectFileToRead(const Directory& directory, const NativeString& name,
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
// after a failure or an interrupt; one a killed run left is removed by a
// later run (RemoveLeftoverTemporaries). On POSIX the replacement gets
// `existing`'s owner where this process may give it (root may; a user may
// keep the group when a member of it), else it is this process's user's.
// `reason`, when given, gets the system's words for a failure.
WriteOutcome WriteReplacement(const Directory& directory, const NativeString& name,
                              std::string_view bytes, const ExistingFile& existing,
                              std::optional<FileTime> times, NativeString* reason = nullptr);

// Removes those of `names` (entries of `directory` that TemporaryWriterOf,
// platform/temporary_name.h, accepts) that a run which ended left behind: a
// regular file, not a link, whose writer cannot be running. A writer holds
// its temporary locked (POSIX: flock; Windows: its handle, which lets no one
// else open the file without sharing) from the moment it is made, and its
// number is that of a live process while it runs; one is removed only when
// it can be locked AND no process of that number lives here, so neither a
// run of this machine still writing (its process lives) nor one of another
// PID namespace sharing the directory (it holds the lock) loses its file. A
// number taken again by a new process leaves the file for a later run.
// Returns how many were removed.
std::size_t RemoveLeftoverTemporaries(const Directory& directory,
                                      const std::vector<NativeString>& names);

}  // namespace verstamp
