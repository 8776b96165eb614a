#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/posix/cleanup_posix.h"
#include "platform/posix/errors_posix.h"
#include "platform/posix/write_all_posix.h"
#include "platform/temporary_name.h"

namespace verstamp {
namespace {

int Descriptor(const Directory& directory) { return directory.native_handle(); }

// The file's first `head_limit` bytes, or all of a shorter one. The
// buffer starts at the size the file has (one byte more, to see its end)
// and grows only if it grew: a limit far above what files hold is no
// allocation of that size for each one read.
Result<std::string> ReadHead(int fd, std::size_t head_limit, std::size_t file_size) {
  std::string head(std::min(head_limit, file_size + 1), '\0');
  std::size_t filled = 0;
  while (filled < head_limit) {
    if (filled == head.size()) head.resize(std::min(head_limit, 2 * head.size()));
    const ssize_t count = read(fd, head.data() + filled, head.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return FailureOf(errno);
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  head.resize(filled);
  return head;
}

// A temporary file beside `name`, made, locked and registered for removal
// on an interrupt in one step; -1 when none can be made, with errno telling
// why. The lock, held until the descriptor is closed, tells a later run's
// RemoveLeftoverTemporaries that its writer still runs.
int CreateTemporary(int directory_fd, const NativeString& name, std::string& temporary) {
  const auto process = static_cast<std::uint64_t>(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(name, process, attempt);
    const CleanupStep step;
    const int fd = openat(directory_fd, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // A later run that took the lock first (it found no live writer of
      // this number: one in another process namespace) is removing the
      // file, or already has: the name is not this run's, another is taken.
      struct stat opened {};
      struct stat named {};
      if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &opened) != 0 ||
          fstatat(directory_fd, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
          opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        close(fd);
        continue;
      }
      RegisterTemporaryFile(directory_fd, temporary);
      return fd;
    }
    // Left by a killed run with the same process number: take another name.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void RemoveTemporary(int directory_fd, const std::string& temporary) {
  const CleanupStep step;
  unlinkat(directory_fd, temporary.c_str(), 0);
  ForgetTemporaryFile(directory_fd, temporary);
}

// The refusal of InspectFile, with its reason.
ExistingFile Refused(std::string reason, bool exhausted = false) {
  ExistingFile refused;
  refused.kind = ExistingFile::Kind::kRefused;
  refused.exhausted = exhausted;
  refused.reason = std::move(reason);
  return refused;
}

ExistingFile Inspect(const Directory& directory, const NativeString& name, std::size_t head_limit,
                     bool for_replacing) {
  using Kind = ExistingFile::Kind;
  const int directory_fd = Descriptor(directory);
  struct stat info {};
  if (fstatat(directory_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return ExistingFile{};
    return Refused(FailureOf(errno).reason);
  }
  // Decided before anything is opened: opening a device or a FIFO can
  // already have effects.
  if (!S_ISREG(info.st_mode)) return Refused("a link or not a regular file");
  // A file to be replaced is opened for writing too, though nothing is
  // written through it: one this process may not write is refused before
  // any temporary file is made.
  const int access = for_replacing ? O_RDWR : O_RDONLY;
  const int fd =
      openat(directory_fd, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return Refused(FailureOf(error).reason, IsOutOfDescriptors(error));
  }
  // Checked again on what was opened: the name may have changed meanwhile.
  const bool still_regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Root's opening passes whatever the mode says; the owner's bits are
  // what mark a file read-only, or not readable, for every user.
  const bool read_only = for_replacing && (info.st_mode & S_IWUSR) == 0;
  const bool unreadable = (info.st_mode & S_IRUSR) == 0;
  Result<std::string> head = still_regular && !read_only && !unreadable
                                 ? ReadHead(fd, head_limit, static_cast<std::size_t>(info.st_size))
                                 : Result<std::string>(Failure{});
  close(fd);
  if (!still_regular) return Refused("a link or not a regular file");
  if (read_only) return Refused("read-only");
  if (unreadable) return Refused(FailureOf(EACCES).reason);
  if (!head) return Refused(head.error().reason);
  ExistingFile existing;
  existing.kind = Kind::kReadable;
  existing.head = std::move(head).value();
  existing.permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
  existing.modified = FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                               static_cast<std::int32_t>(info.st_mtim.tv_nsec)};
  existing.owner = FileOwner{info.st_uid, info.st_gid};
  return existing;
}

// Gives the temporary file the replaced file's owner, or failing that its
// group, where this process may; a file this process already owns so needs
// nothing. Before its mode is set: a change of owner clears set-user-ID and
// set-group-ID bits.
void KeepOwner(int fd, const ExistingFile& existing) {
  if (existing.kind != ExistingFile::Kind::kReadable || !existing.owner) return;
  const auto user = static_cast<uid_t>(existing.owner->user);
  const auto group = static_cast<gid_t>(existing.owner->group);
  if (user == geteuid() && group == getegid()) return;
  // Where neither may be given, the process's own owner stays.
  if (fchown(fd, user, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) return;
}

// Whether a process of number `process` lives in this process's PID
// namespace (one that may not be signalled lives too).
bool ProcessLives(std::uint64_t process) {
  if (process == 0 || process > static_cast<std::uint64_t>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

}  // namespace

ExistingFile InspectFile(const Directory& directory, const NativeString& name,
                         std::size_t head_limit) {
  return Inspect(directory, name, head_limit, true);
}

ExistingFile InspectFileToRead(const Directory& directory, const NativeString& name,
                               std::size_t head_limit) {
  return Inspect(directory, name, head_limit, false);
}

WriteOutcome WriteReplacement(const Directory& directory, const NativeString& name,
                              std::string_view bytes, const ExistingFile& existing,
                              std::optional<FileTime> times, NativeString* reason) {
  const int directory_fd = Descriptor(directory);
  const auto tell = [reason](int error) {
    if (reason != nullptr) *reason = FailureOf(error).reason;
  };
  // A folder whose owner may not write it takes no new file, whoever runs:
  // root's creating would pass.
  struct stat folder {};
  if (fstat(directory_fd, &folder) == 0 && (folder.st_mode & S_IWUSR) == 0) {
    tell(EACCES);
    return WriteOutcome::kNotCreated;
  }
  std::string temporary;
  const int fd = CreateTemporary(directory_fd, name, temporary);
  if (fd < 0) {
    const int error = errno;
    tell(error);
    return IsOutOfDescriptors(error) ? WriteOutcome::kExhausted : WriteOutcome::kNotCreated;
  }
  KeepOwner(fd, existing);
  bool ok = existing.kind != ExistingFile::Kind::kReadable ||
            fchmod(fd, static_cast<mode_t>(existing.permissions)) == 0;
  ok = ok && WriteAll(fd, bytes);
  if (!ok) tell(errno);
  if (ok && times) {
    // Linux cannot set a creation time: access and modification times get it.
    struct timespec stamp[2];
    stamp[0].tv_sec = static_cast<time_t>(times->seconds);
    stamp[0].tv_nsec = times->nanoseconds;
    stamp[1] = stamp[0];
    futimens(fd, stamp);
  }
  // The lock stays until the file is renamed (a copy of the descriptor
  // shares it), so that no later run takes the temporary for a killed
  // run's; closing the written descriptor still reports a failed write.
  // Without a descriptor for the copy only the live process number keeps
  // the file, as for a run on this machine.
  const int lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (close(fd) != 0 && ok) {
    tell(errno);
    ok = false;
  }
  if (ok) {
    const CleanupStep step;
    ok = renameat(directory_fd, temporary.c_str(), directory_fd, name.c_str()) == 0;
    if (ok) {
      ForgetTemporaryFile(directory_fd, temporary);
    } else {
      tell(errno);
    }
  }
  if (!ok) RemoveTemporary(directory_fd, temporary);
  if (lock_fd >= 0) close(lock_fd);
  return ok ? WriteOutcome::kWritten : WriteOutcome::kNotWritten;
}

std::size_t RemoveLeftoverTemporaries(const Directory& directory,
                                      const std::vector<NativeString>& names) {
  const int directory_fd = Descriptor(directory);
  std::size_t removed = 0;
  for (const NativeString& name : names) {
    const std::optional<std::uint64_t> writer = TemporaryWriterOf(name);
    if (!writer || ProcessLives(*writer)) continue;
    struct stat named {};
    // Decided before anything is opened, as InspectFile decides it.
    if (fstatat(directory_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode)) {
      continue;
    }
    const int fd = openat(directory_fd, name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    // Only while it is locked, and only the very file looked at.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
        unlinkat(directory_fd, name.c_str(), 0) == 0) {
      ++removed;
    }
    close(fd);
  }
  return removed;
}

}  // namespace verstamp
