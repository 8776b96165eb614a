#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"

namespace verstamp {
namespace {

bool IsRealDirectory(const NativeString& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Listing ListSubdirectories(const NativeString& path) {
  Listing listing;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    listing.failure = std::generic_category().message(errno);
    return listing;
  }
  while (const dirent* entry = readdir(dir)) {
    const unsigned char type = entry->d_type;
    // The listing's own type answers for nearly every entry; only a file
    // system that does not report types costs a status call per entry.
    if (type == DT_DIR || (type == DT_UNKNOWN && IsRealDirectory(JoinPath(path, entry->d_name)))) {
      listing.subdirectories.push_back(DirectoryEntry{entry->d_name, std::nullopt});
    }
  }
  closedir(dir);
  return listing;
}

bool PathExists(const NativeString& path) { return access(path.c_str(), F_OK) == 0; }

std::optional<FileTime> RepositoryStampTime(const NativeString& path,
                                            std::optional<FileTime> /*listed_creation_time*/) {
#ifdef STATX_BTIME
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &info) != 0) {
    return std::nullopt;
  }
  const struct statx_timestamp& time =
      (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  return FileTime{time.tv_sec, static_cast<std::int32_t>(time.tv_nsec)};
#else
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                  static_cast<std::int32_t>(info.st_mtim.tv_nsec)};
#endif
}

}  // namespace verstamp
