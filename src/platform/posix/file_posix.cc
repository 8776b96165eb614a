#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/posix/write_all_posix.h"

namespace verstamp {

ExistingFile InspectFile(const NativeString& path, std::size_t head_limit) {
  using Kind = ExistingFile::Kind;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    return ExistingFile{errno == ENOENT ? Kind::kMissing : Kind::kRefused, {}};
  }
  // Decided before anything is opened: opening a device or a FIFO can
  // already have effects.
  if (!S_ISREG(info.st_mode)) return ExistingFile{Kind::kRefused, {}};
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ExistingFile{Kind::kRefused, {}};
  ExistingFile existing{Kind::kReadable, std::string(head_limit, '\0')};
  std::size_t filled = 0;
  // Checked again on what was opened: the name may have changed meanwhile.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  while (ok && filled < head_limit) {
    const ssize_t count = read(fd, existing.head.data() + filled, head_limit - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  close(fd);
  if (!ok) return ExistingFile{Kind::kRefused, {}};
  existing.head.resize(filled);
  return existing;
}

WriteOutcome WriteWholeFile(const NativeString& path, std::string_view bytes) {
  // O_NOFOLLOW: a link planted in a cloned tree must not aim the write at
  // another file. O_NONBLOCK: a FIFO without a reader fails instead of hanging.
  // No O_TRUNC: the new text overwrites the old in place and the file is cut
  // to its length afterwards. A header keeps its length from run to run, so
  // no blocks are freed and reallocated, which on ext4 costs as much as the
  // git call itself.
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return WriteOutcome::kOpenFailed;
  if (!WriteAll(fd, bytes) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    // An empty header fails the build plainly; a half-written one might not.
    if (ftruncate(fd, 0) != 0) {
      // Nothing more can be done; the write failure is reported either way.
    }
    close(fd);
    return WriteOutcome::kWriteFailed;
  }
  if (close(fd) != 0) return WriteOutcome::kWriteFailed;
  return WriteOutcome::kWritten;
}

void StampFileTimes(const NativeString& path, FileTime time) {
  // Linux cannot set a creation time: access and modification times get it.
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(time.seconds);
  times[0].tv_nsec = time.nanoseconds;
  times[1] = times[0];
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace verstamp
