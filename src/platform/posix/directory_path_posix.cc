#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/directory_path.h"
#include "platform/posix/errors_posix.h"

namespace verstamp {

NativeString NativePathFromOutput(std::string_view bytes) { return NativeString(bytes); }

Result<Directory> OpenDirectoryAtPath(const Directory& base, const NativeString& path) {
  if (path.empty()) return FailureOf(ENOENT);
  // openat takes an absolute path as it stands and a relative one from the
  // held directory.
  const int fd = openat(base.native_handle(), path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FailureOf(errno);
  return Directory(fd, {});
}

Result<void> MakeSubdirectory(const Directory& parent, const NativeString& name) {
  if (mkdirat(parent.native_handle(), name.c_str(), 0777) != 0) return FailureOf(errno);
  return {};
}

}  // namespace verstamp
