#include <windows.h>

#include "platform/file.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/write_all_win32.h"

namespace verstamp {
namespace {

bool SetLength(HANDLE file, std::size_t length) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Only a plain file takes a header: a symbolic link or junction in its place
// (a clone could aim one at any file) is opened as itself and refused.
bool IsPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

ExistingFile InspectFile(const NativeString& path, std::size_t head_limit) {
  using Kind = ExistingFile::Kind;
  // The reparse point itself, never its target; shared, so that opening it
  // to look disturbs no one.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return ExistingFile{missing ? Kind::kMissing : Kind::kRefused, {}};
  }
  if (!IsPlainFile(file.get())) return ExistingFile{Kind::kRefused, {}};
  ExistingFile existing{Kind::kReadable, std::string(head_limit, '\0')};
  std::size_t filled = 0;
  while (filled < head_limit) {
    DWORD count = 0;
    if (!ReadFile(file.get(), existing.head.data() + filled,
                  static_cast<DWORD>(head_limit - filled), &count, nullptr)) {
      return ExistingFile{Kind::kRefused, {}};
    }
    if (count == 0) break;
    filled += count;
  }
  existing.head.resize(filled);
  return existing;
}

WriteOutcome WriteWholeFile(const NativeString& path, std::string_view bytes) {
  // Opened unshared, created when missing. Not truncated on opening: the new
  // text overwrites the old in place and the file is cut to its length after,
  // as on POSIX, so nothing changes before the file is known to be plain.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() || !IsPlainFile(file.get())) return WriteOutcome::kOpenFailed;
  if (!WriteAll(file.get(), bytes) || !SetLength(file.get(), bytes.size())) {
    // An empty header fails the build plainly; a half-written one might not.
    SetLength(file.get(), 0);
    return WriteOutcome::kWriteFailed;
  }
  return file.Close() ? WriteOutcome::kWritten : WriteOutcome::kWriteFailed;
}

void StampFileTimes(const NativeString& path, FileTime time) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return;
  ULARGE_INTEGER ticks;
  ticks.QuadPart = TicksFromFileTime(time);
  const FILETIME stamp{ticks.LowPart, ticks.HighPart};
  SetFileTime(file.get(), &stamp, &stamp, &stamp);
}

}  // namespace verstamp
