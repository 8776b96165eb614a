#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/extended_path.h"
#include "platform/file.h"
#include "platform/file_replacement.h"
#include "platform/temporary_name.h"
#include "platform/win32/cleanup_win32.h"
#include "platform/win32/filetime_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/link_win32.h"
#include "platform/win32/system_error_win32.h"
#include "platform/win32/temporary_file_win32.h"
#include "platform/win32/write_all_win32.h"

namespace verstamp {
namespace {

// Only a plain file takes a header: a symbolic link or junction in its place
// (a clone could aim one at any file) is opened as itself and refused.
bool IsPlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return false;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Removes a temporary file that is not to be put in place.
void Discard(const std::wstring& temporary) {
  const CleanupStep step;
  DeleteFileW(temporary.c_str());
  ForgetTemporaryFile(temporary);
}

// Renames the written temporary file over the header, trying again for a
// short while when another program holds one of them (see IsPassingHold);
// removes the temporary file when that fails. The pauses are outside the
// registered steps, so an interrupt does not wait for them. Returns the
// error of the last try, ERROR_SUCCESS once it is in place.
DWORD PutInPlace(const std::wstring& temporary, const std::wstring& path) {
  DWORD error = ERROR_SUCCESS;
  for (std::size_t attempt = 0;; ++attempt) {
    {
      const CleanupStep step;
      if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ForgetTemporaryFile(temporary);
        return ERROR_SUCCESS;
      }
      error = GetLastError();
    }
    if (!IsPassingHold(error) || attempt == kReplaceRetryPauses.size()) break;
    Sleep(kReplaceRetryPauses[attempt]);
  }
  Discard(temporary);
  return error;
}

// The refusal of InspectFile, with its reason.
ExistingFile Refused(std::wstring reason) {
  ExistingFile refused;
  refused.kind = ExistingFile::Kind::kRefused;
  refused.reason = std::move(reason);
  return refused;
}

ExistingFile Inspect(const Directory& directory, const NativeString& name, std::size_t head_limit,
                     bool for_replacing) {
  using Kind = ExistingFile::Kind;
  // A file to be replaced is opened for writing too, though nothing is
  // written through it: one another program holds open without sharing is
  // refused before any temporary file is made. The reparse point itself,
  // never its target.
  UniqueHandle file(CreateFileW(ChildPath(directory.system_path(), name).c_str(),
                                GENERIC_READ | (for_replacing ? GENERIC_WRITE : 0),
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return ExistingFile{};
    }
    // Opening a file with the read-only attribute for writing is denied:
    // said as the POSIX layer says it.
    const DWORD attributes = GetFileAttributesW(ChildPath(directory.system_path(), name).c_str());
    if (for_replacing && error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
            FILE_ATTRIBUTE_READONLY) {
      return Refused(L"read-only");
    }
    return Refused(SystemErrorText(error));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsPlainFile(file.get(), info) ||
      OpenedElsewhere(file.get(), directory.native_handle(), name)) {
    return Refused(L"a link or not a regular file");
  }
  // Said by the attribute, whoever runs (opening such a file for writing
  // already fails, an administrator's opening included).
  if (for_replacing && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Refused(L"read-only");
  }
  // The buffer starts at the size the file has (one byte more, to see its
  // end) and grows only if it grew: a limit far above what files hold is no
  // allocation of that size for each one read.
  const std::uint64_t file_size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const std::size_t first_size =
      file_size < head_limit ? static_cast<std::size_t>(file_size) + 1 : head_limit;
  ExistingFile existing;
  existing.kind = Kind::kReadable;
  existing.head.assign(first_size, '\0');
  existing.permissions = info.dwFileAttributes;
  existing.modified = FromFiletime(info.ftLastWriteTime);
  std::size_t filled = 0;
  while (filled < head_limit) {
    std::string& head = existing.head;
    if (filled == head.size()) head.resize(std::min(head_limit, 2 * head.size()));
    DWORD count = 0;
    if (!ReadFile(file.get(), head.data() + filled, static_cast<DWORD>(head.size() - filled),
                  &count, nullptr)) {
      return Refused(SystemErrorText(GetLastError()));
    }
    if (count == 0) break;
    filled += count;
  }
  existing.head.resize(filled);
  return existing;
}

// Whether a process of number `process` runs: one whose handle cannot be had
// for want of access runs too.
bool ProcessLives(std::uint64_t process) {
  if (process == 0 || process > 0xFFFFFFFFu) return false;
  UniqueHandle handle(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process)));
  if (!handle.valid()) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT;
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
  const std::wstring path = ChildPath(directory.system_path(), name);
  // The attributes of the file it replaces (hidden, archive, ...).
  const DWORD attributes = existing.kind == ExistingFile::Kind::kReadable
                               ? TemporaryFileAttributes(existing.permissions)
                               : FILE_ATTRIBUTE_NORMAL;
  std::wstring temporary;
  const auto tell = [reason](DWORD error) {
    if (reason != nullptr) *reason = SystemErrorText(error);
  };
  UniqueHandle file = CreateTemporaryFile(path, attributes, temporary);
  if (!file.valid()) {
    tell(GetLastError());
    return WriteOutcome::kNotCreated;
  }
  bool ok = WriteAll(file.get(), bytes);
  if (!ok) tell(GetLastError());
  if (ok && times) {
    const FILETIME stamp = ToFiletime(*times);
    SetFileTime(file.get(), &stamp, &stamp, &stamp);
  }
  if (!file.Close() && ok) {
    tell(GetLastError());
    ok = false;
  }
  if (!ok) {
    Discard(temporary);
    return WriteOutcome::kNotWritten;
  }
  if (const DWORD error = PutInPlace(temporary, path); error != ERROR_SUCCESS) {
    tell(error);
    return WriteOutcome::kNotWritten;
  }
  return WriteOutcome::kWritten;
}

std::size_t RemoveLeftoverTemporaries(const Directory& directory,
                                      const std::vector<NativeString>& names) {
  std::size_t removed = 0;
  for (const NativeString& name : names) {
    const std::optional<std::uint64_t> writer = TemporaryWriterOf(name);
    if (!writer || ProcessLives(*writer)) continue;
    // Opened sharing nothing, which fails while its writer's handle is open;
    // the reparse point itself, never its target.
    UniqueHandle file(CreateFileW(ChildPath(directory.system_path(), name).c_str(),
                                  DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !IsPlainFile(file.get(), info)) continue;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                   sizeof(disposition))) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace verstamp
