#include <windows.h>

#include "platform/file.h"
#include "platform/win32/cleanup_win32.h"
#include "platform/win32/filetime_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/path_win32.h"
#include "platform/win32/write_all_win32.h"

namespace verstamp {
namespace {

// Only a plain file takes a header: a symbolic link or junction in its place
// (a clone could aim one at any file) is opened as itself and refused.
bool IsPlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return false;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// A temporary file beside `path`, made and registered for removal on an
// interrupt in one step.
UniqueHandle CreateTemporary(const std::wstring& path, DWORD attributes, std::wstring& temporary) {
  const std::wstring base = path + L".verstamp-" + std::to_wstring(GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = base + (attempt == 0 ? L"" : L"-" + std::to_wstring(attempt)) + L".tmp";
    const CleanupLock lock;
    UniqueHandle file(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (file.valid()) {
      RegisterTemporaryFile(temporary);
      return file;
    }
    // Left by a killed run with the same process number: take another name.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return UniqueHandle();
}

}  // namespace

ExistingFile InspectFile(const Directory& directory, const NativeString& name,
                         std::size_t head_limit) {
  using Kind = ExistingFile::Kind;
  // Opened for writing too, though nothing is written through it: a
  // read-only file, or one another program holds open without sharing, is
  // refused before any temporary file is made. The reparse point itself,
  // never its target.
  UniqueHandle file(CreateFileW(ChildPath(directory.system_path(), name).c_str(),
                                GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return ExistingFile{missing ? Kind::kMissing : Kind::kRefused, {}, 0, {}};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsPlainFile(file.get(), info)) return ExistingFile{Kind::kRefused, {}, 0, {}};
  ExistingFile existing{Kind::kReadable, std::string(head_limit, '\0'), info.dwFileAttributes,
                        FromFiletime(info.ftLastWriteTime)};
  std::size_t filled = 0;
  while (filled < head_limit) {
    DWORD count = 0;
    if (!ReadFile(file.get(), existing.head.data() + filled,
                  static_cast<DWORD>(head_limit - filled), &count, nullptr)) {
      return ExistingFile{Kind::kRefused, {}, 0, {}};
    }
    if (count == 0) break;
    filled += count;
  }
  existing.head.resize(filled);
  return existing;
}

WriteOutcome WriteReplacement(const Directory& directory, const NativeString& name,
                              std::string_view bytes, const ExistingFile& existing,
                              std::optional<FileTime> times) {
  const std::wstring path = ChildPath(directory.system_path(), name);
  // The attributes of the file it replaces (hidden, archive, ...); read-only
  // ones were refused.
  const DWORD attributes =
      existing.kind == ExistingFile::Kind::kReadable && existing.permissions != 0
          ? existing.permissions
          : FILE_ATTRIBUTE_NORMAL;
  std::wstring temporary;
  UniqueHandle file = CreateTemporary(path, attributes, temporary);
  if (!file.valid()) return WriteOutcome::kNotCreated;
  bool ok = WriteAll(file.get(), bytes);
  if (ok && times) {
    const FILETIME stamp = ToFiletime(*times);
    SetFileTime(file.get(), &stamp, &stamp, &stamp);
  }
  ok = file.Close() && ok;
  const CleanupLock lock;
  ok = ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!ok) DeleteFileW(temporary.c_str());
  ForgetTemporaryFile(temporary);
  return ok ? WriteOutcome::kWritten : WriteOutcome::kNotWritten;
}

}  // namespace verstamp
