#include <windows.h>

#include "platform/directory.h"
#include "platform/directory_link.h"

namespace verstamp {

std::optional<std::vector<DirectoryEntry>> ListSubdirectories(const NativeString& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW(JoinPath(path, L"*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<DirectoryEntry> subdirectories;
  do {
    // For a reparse point the listing names its tag in dwReserved0.
    if (IsWalkableDirectory(found.dwFileAttributes, found.dwReserved0)) {
      ULARGE_INTEGER created;
      created.LowPart = found.ftCreationTime.dwLowDateTime;
      created.HighPart = found.ftCreationTime.dwHighDateTime;
      subdirectories.push_back(
          DirectoryEntry{found.cFileName, FileTimeFromTicks(created.QuadPart)});
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return subdirectories;
}

bool PathExists(const NativeString& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileTime> RepositoryStampTime(const NativeString& /*path*/,
                                            const DirectoryEntry& entry) {
  return entry.created;
}

}  // namespace verstamp
