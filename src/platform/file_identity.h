#pragma once

#include <cstdint>
#include <optional>

#include "platform/directory.h"
#include "platform/native_string.h"

namespace verstamp {

// Which file a name reaches, the same whichever of its names reaches it: a
// Windows short name (VERSIO~1.H), other cases of its letters where the file
// system does not tell them apart, a hard link. POSIX: the device and inode
// numbers; Windows: the volume's serial number and the file index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what stands under `name` in `directory`, a link itself
// rather than what it names; nothing when nothing stands there or it cannot
// be asked.
std::optional<FileIdentity> IdentityOf(const Directory& directory, const NativeString& name);

}  // namespace verstamp
