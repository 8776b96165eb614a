#include <windows.h>

#include "platform/directory.h"
#include "platform/directory_link.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/system_error_win32.h"

namespace verstamp {
namespace {

FileTime FromFiletime(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return FileTimeFromTicks(ticks.QuadPart);
}

}  // namespace

Listing ListSubdirectories(const NativeString& path) {
  Listing listing;
  // "" + "/*.*" would list the root of the current drive.
  if (path.empty()) {
    listing.failure = SystemErrorText(ERROR_PATH_NOT_FOUND);
    return listing;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW(JoinPath(path, L"*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    listing.failure = SystemErrorText(GetLastError());
    return listing;
  }
  do {
    // For a reparse point the listing names its tag in dwReserved0.
    if (IsWalkableDirectory(found.dwFileAttributes, found.dwReserved0)) {
      listing.subdirectories.push_back(
          DirectoryEntry{found.cFileName, FromFiletime(found.ftCreationTime)});
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return listing;
}

bool PathExists(const NativeString& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileTime> RepositoryStampTime(const NativeString& path,
                                            std::optional<FileTime> listed_creation_time) {
  if (listed_creation_time) return listed_creation_time;
  // The root has no listing of its parent: its own handle tells.
  UniqueHandle directory(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FILETIME created{};
  if (!directory.valid() || !GetFileTime(directory.get(), &created, nullptr, nullptr)) {
    return std::nullopt;
  }
  return FromFiletime(created);
}

}  // namespace verstamp
