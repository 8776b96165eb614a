#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace verstamp {

std::optional<FileIdentity> IdentityOf(const Directory& directory, const NativeString& name) {
  struct stat info {};
  if (fstatat(directory.native_handle(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace verstamp
