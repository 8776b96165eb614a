#include <cerrno>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"
#include "platform/posix/errors_posix.h"
#include "platform/posix/linux_posix.h"
#include "platform/temporary_name.h"

namespace verstamp {
namespace {

int Descriptor(const Directory& directory) { return directory.native_handle(); }

Result<Directory> Opened(int fd, int error) {
  if (fd < 0) return FailureOf(error);
  return Directory(fd, {});
}

bool IsSelfOrParent(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool IsDirectoryEntry(int directory_fd, const char* name, unsigned char type) {
  if (type == DT_DIR) return true;
  if (type != DT_UNKNOWN) return false;
  // Only a file system that does not report types costs a status call.
  struct stat info {};
  return fstatat(directory_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void Directory::Close() {
  if (handle_ != kNoDirectoryHandle) close(Release());
}

Result<Directory> OpenRootDirectory(const NativeString& path) {
  if (path.empty()) return Opened(-1, ENOENT);
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return Opened(fd, errno);
}

Result<Directory> OpenSubdirectory(const Directory& parent, const NativeString& name) {
  // O_NOFOLLOW: a link put in a directory's place, even after the listing
  // was read, is refused instead of leading out of the tree.
  int fd =
      openat(Descriptor(parent), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) {
    // A directory that may be entered but not listed can still be a
    // repository to stamp.
    fd = openat(Descriptor(parent), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
#endif
  return Opened(fd, errno);
}

Result<Listing> ListSubdirectories(const Directory& directory) {
  Listing listing;
  const int fd = Descriptor(directory);
  const auto take = [&](const char* name, unsigned char type) {
    if (IsSelfOrParent(name)) return;
    if (std::string_view(name) == ".git") {
      listing.git_entry = type == DT_LNK || type == DT_UNKNOWN ? Listing::GitEntry::kAsk
                                                               : Listing::GitEntry::kPresent;
    }
    if (IsDirectoryEntry(fd, name, type)) {
      listing.subdirectories.push_back(DirectoryEntry{name, std::nullopt});
    } else if (TemporaryWriterOf(name)) {
      listing.leftover_temporaries.emplace_back(name);
    }
  };
#ifdef __linux__
  // Read straight through the held descriptor, which is listed once and
  // stands at its start: no second descriptor is opened for the listing.
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t length = getdents64(fd, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return FailureOf(errno);
    if (length == 0) return listing;
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      take(entry->d_name, entry->d_type);
      offset += entry->d_reclen;
    }
  }
#else
  // A stream of its own, so that the held descriptor stays as it is.
  const int stream_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = stream_fd >= 0 ? fdopendir(stream_fd) : nullptr;
  if (stream == nullptr) {
    const int error = errno;
    if (stream_fd >= 0) close(stream_fd);
    return FailureOf(error);
  }
  while (const dirent* entry = readdir(stream)) take(entry->d_name, entry->d_type);
  closedir(stream);
  return listing;
#endif
}

bool HasEntry(const Directory& directory, const NativeString& name) {
  return faccessat(Descriptor(directory), name.c_str(), F_OK, 0) == 0;
}

StampTime RepositoryStampTime(const Directory& directory,
                              std::optional<FileTime> /*listed_creation_time*/) {
#ifdef STATX_BTIME
  struct statx info {};
  if (statx(Descriptor(directory), "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
            STATX_BTIME | STATX_MTIME, &info) != 0) {
    return StampTime{};
  }
  const bool has_birth_time = (info.stx_mask & STATX_BTIME) != 0;
  const struct statx_timestamp& time = has_birth_time ? info.stx_btime : info.stx_mtime;
  return StampTime{FileTime{time.tv_sec, static_cast<std::int32_t>(time.tv_nsec)}, !has_birth_time};
#else
  struct stat info {};
  if (fstat(Descriptor(directory), &info) != 0) return StampTime{};
  return StampTime{FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                            static_cast<std::int32_t>(info.st_mtim.tv_nsec)},
                   true};
#endif
}

void RestoreModificationTime(const Directory& directory, FileTime time) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = time.nanoseconds;
  futimens(Descriptor(directory), times);
}

std::optional<NativeString> AbsolutePath(const Directory& directory) {
  // Linux names every open descriptor's file under /proc.
  const std::string link = "/proc/self/fd/" + std::to_string(Descriptor(directory));
  std::string target(4096, '\0');
  for (;;) {
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.empty() || target.front() != '/') return std::nullopt;
  return target;
}

std::optional<NativeString> ParentThroughHandle(const Directory& directory) {
  const std::string link =
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(Descriptor(directory));
  // Only a path this process can resolve itself is handed on.
  char target[1];
  if (readlink(link.c_str(), target, sizeof target) < 0) return std::nullopt;
  return link + "/..";
}

}  // namespace verstamp
