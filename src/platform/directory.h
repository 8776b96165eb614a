#pragma once

#include <optional>
#include <vector>

#include "platform/file_time.h"
#include "platform/native_string.h"

namespace verstamp {

struct DirectoryEntry {
  NativeString name;
  // The creation time where the listing itself reports it (Windows); on POSIX
  // it is read from the directory when it is needed.
  std::optional<FileTime> created;
};

struct Listing {
  // In the order the platform lists them, "." and ".." included when the
  // platform reports them.
  std::vector<DirectoryEntry> subdirectories;
  // Why the directory could not be listed, in the system's words; nothing
  // when it was.
  std::optional<NativeString> failure;
};

// The subdirectories of `path`. Links to directories (symbolic links,
// junctions) are not subdirectories: following them could lead the walk out
// of the tree or round a loop.
Listing ListSubdirectories(const NativeString& path);

// Whether anything, file or directory, exists at `path`.
bool PathExists(const NativeString& path);

// The time the headers of the repository at `path` are stamped with: its
// creation time where the file system keeps one (as its parent's listing
// reported it, when it did), else its modification time.
std::optional<FileTime> RepositoryStampTime(const NativeString& path,
                                            std::optional<FileTime> listed_creation_time);

}  // namespace verstamp
