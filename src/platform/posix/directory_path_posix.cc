#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/directory_path.h"
#include "platform/posix/errors_posix.h"

namespace verstamp {

NativeString NativePathFromOutput(std::string_view bytes) { return NativeString(bytes); }

DirectoryOpening OpenDirectoryAtPath(const Directory& base, const NativeString& path) {
  DirectoryOpening opening;
  // openat takes an absolute path as it stands and a relative one from the
  // held directory.
  const int fd =
      path.empty() ? -1
                   : openat(base.native_handle(), path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    opening.status = DirectoryOpening::Status::kOpened;
    opening.directory = Directory(fd, {});
    return opening;
  }
  const int error = path.empty() ? ENOENT : errno;
  opening.status = IsOutOfDescriptors(error) ? DirectoryOpening::Status::kExhausted
                                             : DirectoryOpening::Status::kRefused;
  opening.failure = std::generic_category().message(error);
  return opening;
}

bool MakeSubdirectory(const Directory& parent, const NativeString& name) {
  return mkdirat(parent.native_handle(), name.c_str(), 0777) == 0;
}

}  // namespace verstamp
