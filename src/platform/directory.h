#pragma once

#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

// What the platform holds a directory by: a descriptor on POSIX, a handle
// (a pointer) on Windows.
#ifdef _WIN32
using DirectoryHandle = void*;
inline constexpr DirectoryHandle kNoDirectoryHandle = nullptr;
#else
using DirectoryHandle = int;
inline constexpr DirectoryHandle kNoDirectoryHandle = -1;
#endif

// A directory held open while verstamp walks or stamps it, so that what its
// name refers to cannot change meanwhile: on POSIX a descriptor through which
// everything inside it is reached; on Windows a handle that lets no one
// rename or delete it, and its "\\?\" path. Move-only; closed when dropped.
class Directory {
 public:
  Directory() = default;
  Directory(DirectoryHandle handle, NativeString system_path)
      : handle_(handle), system_path_(std::move(system_path)) {}
  ~Directory() { Close(); }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  Directory(Directory&& other) noexcept
      : handle_(other.Release()), system_path_(std::move(other.system_path_)) {}
  Directory& operator=(Directory&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
      system_path_ = std::move(other.system_path_);
    }
    return *this;
  }

  bool is_open() const { return handle_ != kNoDirectoryHandle; }
  // For the platform layer only: the descriptor or handle, and (Windows) the
  // path every call inside the directory is made through.
  DirectoryHandle native_handle() const { return handle_; }
  const NativeString& system_path() const { return system_path_; }

  void Close();

 private:
  DirectoryHandle Release() {
    const DirectoryHandle handle = handle_;
    handle_ = kNoDirectoryHandle;
    return handle;
  }

  DirectoryHandle handle_ = kNoDirectoryHandle;
  NativeString system_path_;
};

// Opens the root of a walk as typed; the root itself may be a link. An empty
// path is refused: it names no directory. Refused too when it is missing, no
// directory (a link to one included) or not accessible; exhausted when the
// process has no descriptor or handle left.
Result<Directory> OpenRootDirectory(const NativeString& path);

// Opens the subdirectory `name` of `parent`, failing as OpenRootDirectory. A
// link, or a name that no longer is a plain directory, is refused: the walk
// never leaves the tree.
Result<Directory> OpenSubdirectory(const Directory& parent, const NativeString& name);

struct DirectoryEntry {
  NativeString name;
  // The creation time where the listing itself reports it (Windows); on POSIX
  // it is read from the directory when it is needed.
  std::optional<FileTime> created;
};

struct Listing {
  // In the order the platform lists them, without "." and "..". Links to
  // directories (symbolic links, junctions) are not subdirectories.
  std::vector<DirectoryEntry> subdirectories;
  // What the listing shows of an entry named ".git": a repository's marker,
  // looked for in every directory, is seen here without a call of its own.
  // A link is followed as HasEntry does, so only HasEntry can tell for one.
  enum class GitEntry { kAbsent, kPresent, kAsk } git_entry = GitEntry::kAbsent;
  // Entries of any kind named as a replacement's temporary file is named
  // (TemporaryWriterOf, platform/temporary_name.h): whether one is a file a
  // killed run left is for RemoveLeftoverTemporaries to tell. Seen here, as
  // ".git" is, without a listing of their own.
  std::vector<NativeString> leftover_temporaries;
};

// Lists a directory once, just after it was opened; exhausted when that
// wanted a descriptor or handle and none was left. A directory that cannot
// be listed tells nothing of a ".git" in it: only HasEntry can.
Result<Listing> ListSubdirectories(const Directory& directory);

// Whether anything, file or directory, stands in `directory` under `name`.
bool HasEntry(const Directory& directory, const NativeString& name);

struct StampTime {
  std::optional<FileTime> time;
  // Whether it is the directory's modification time, which writing the
  // headers changes (a rename in a directory is a change of it): it is then
  // put back after them, so that the next run stamps with the same time.
  bool is_modification_time = false;
};

// The time the headers of a repository are stamped with: the directory's
// creation time where the file system keeps one (as its parent's listing
// reported it, when it did), else its modification time.
StampTime RepositoryStampTime(const Directory& directory,
                              std::optional<FileTime> listed_creation_time);

// Sets the directory's modification time back to `time`, where this process
// may; silent where it may not.
void RestoreModificationTime(const Directory& directory, FileTime time);

// Where the directory stands now, as an absolute path in the form the
// system's programs take (no "\\?\" prefix); nothing where the platform
// cannot tell.
std::optional<NativeString> AbsolutePath(const Directory& directory);

// An absolute path of the directory's parent that names it through this
// process's held descriptor instead of by its names (Linux:
// "/proc/PID/fd/N/.."), for a program that resolves links in the paths it is
// given while this process holds the directory; nothing where the platform
// has no such path.
std::optional<NativeString> ParentThroughHandle(const Directory& directory);

}  // namespace verstamp
