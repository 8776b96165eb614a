#include <windows.h>

#include <string_view>

#include "platform/directory.h"
#include "platform/directory_link.h"
#include "platform/temporary_name.h"
#include "platform/win32/filetime_win32.h"
#include "platform/win32/link_win32.h"
#include "platform/win32/path_win32.h"
#include "platform/win32/system_error_win32.h"

namespace verstamp {
namespace {

HANDLE Handle(const Directory& directory) { return directory.native_handle(); }

// ".git" as the file system finds it, and git with it: ".GIT" and ".Git"
// name the same entry, so a listing that shows one of them shows the
// repository's marker. The comparison is the system's own, the one its
// file systems use for names.
bool IsGitEntry(std::wstring_view name) {
  return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), L".git", 4, TRUE) ==
         CSTR_EQUAL;
}

// Held without delete sharing, so that no one can rename, move or delete the
// directory, or one above it, while it is held. A reparse point (a junction
// or symbolic link) is opened as itself and refused, except at the root,
// which may be a link to the tree.
Result<Directory> Open(const std::wstring& path, bool follow_link) {
  if (path.empty()) return FailureOf(ERROR_PATH_NOT_FOUND);
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailureOf(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool directory = GetFileInformationByHandle(handle, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  if (!directory) {
    CloseHandle(handle);
    return FailureOf(ERROR_DIRECTORY);
  }
  return Directory(handle, path);
}

}  // namespace

void Directory::Close() {
  if (handle_ != kNoDirectoryHandle) CloseHandle(Release());
}

Result<Directory> OpenRootDirectory(const NativeString& path) {
  return Open(path.empty() ? std::wstring() : ExtendedPath(path), true);
}

Result<Directory> OpenSubdirectory(const Directory& parent, const NativeString& name) {
  const std::wstring path = ChildPath(parent.system_path(), name);
  Result<Directory> opened = Open(path, false);
  if (opened && ListedAsReparsePoint(path)) return FailureOf(ERROR_DIRECTORY);
  return opened;
}

Result<Listing> ListSubdirectories(const Directory& directory) {
  Listing listing;
  WIN32_FIND_DATAW found{};
  const HANDLE find =
      FindFirstFileExW(ChildPath(directory.system_path(), L"*").c_str(), FindExInfoBasic, &found,
                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return FailureOf(GetLastError());
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (IsGitEntry(name)) {
      listing.git_entry = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                              ? Listing::GitEntry::kAsk
                              : Listing::GitEntry::kPresent;
    }
    // For a reparse point the listing names its tag in dwReserved0.
    if (IsWalkableDirectory(found.dwFileAttributes, found.dwReserved0)) {
      listing.subdirectories.push_back(
          DirectoryEntry{found.cFileName, FromFiletime(found.ftCreationTime)});
    } else if (TemporaryWriterOf(name)) {
      listing.leftover_temporaries.emplace_back(name);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return listing;
}

bool HasEntry(const Directory& directory, const NativeString& name) {
  return GetFileAttributesW(ChildPath(directory.system_path(), name).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

StampTime RepositoryStampTime(const Directory& directory,
                              std::optional<FileTime> listed_creation_time) {
  // Windows keeps every directory's creation time, and writing files in it
  // leaves that time alone.
  if (listed_creation_time) return StampTime{listed_creation_time, false};
  // The root has no listing of its parent: its own handle tells.
  FILETIME created{};
  if (!GetFileTime(Handle(directory), &created, nullptr, nullptr)) return StampTime{};
  return StampTime{FromFiletime(created), false};
}

void RestoreModificationTime(const Directory& /*directory*/, FileTime /*time*/) {}

std::optional<NativeString> AbsolutePath(const Directory& directory) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(Handle(directory), path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return PlainPath(path);
    }
    path.resize(length + 1);
  }
}

std::optional<NativeString> ParentThroughHandle(const Directory& /*directory*/) {
  // Windows names no open handle by a path that programs resolve.
  return std::nullopt;
}

}  // namespace verstamp
