#include <windows.h>

#include <algorithm>

#include "platform/win32/environment_win32.h"
#include "platform/win32/filetime_win32.h"
#include "platform/win32/system_error_win32.h"
#include "platform/win32/wide_win32.h"
#include "platform_test_support.h"
#include "util/utf8.h"

namespace verstamp {
namespace {

void Remove(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        Remove(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

NativeString Native(std::string_view utf8) { return WideFromText(DecodeUtf8(utf8)); }

TempDir::TempDir() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static int counter = 0;
  path_ = std::wstring(base) + L"verstamp-unit-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter);
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempDir::~TempDir() { Remove(path_); }

NativeString TempDir::operator/(std::string_view relative) const {
  std::wstring path = path_ + L"\\" + Native(relative);
  // Backslashes throughout, so that the path may be given a "\\?\" prefix.
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

void TempDir::MakeDirectory(std::string_view relative) const {
  CreateDirectoryW((*this / relative).c_str(), nullptr);
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
  const HANDLE file = CreateFileW((*this / relative).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

void TempDir::MakeReadOnly(std::string_view relative) const {
  SetFileAttributesW((*this / relative).c_str(), FILE_ATTRIBUTE_READONLY);
}

std::uint64_t ThisProcess() { return GetCurrentProcessId(); }

void TempDir::WriteProgram(std::string_view relative) const { WriteFile(relative, "program"); }

std::string TempDir::ReadFile(std::string_view relative) const {
  const HANDLE file = CreateFileW((*this / relative).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::string bytes;
  char buffer[4096];
  DWORD count = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    bytes.append(buffer, count);
  }
  CloseHandle(file);
  return bytes;
}

std::vector<NativeString> TempDir::Names(std::string_view relative) const {
  std::vector<NativeString> names;
  const std::wstring folder = relative.empty() ? path_ : *this / relative;
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") names.emplace_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProgramFileName(std::string_view name) { return std::string(name) + ".EXE"; }

Result<FileTimes> TimesOf(const NativeString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return FailureOf(GetLastError());
  }
  return FileTimes{FromFiletime(data.ftLastAccessTime), FromFiletime(data.ftLastWriteTime)};
}

ScopedVariable::ScopedVariable(std::string_view name, const NativeString& value) : name_(name) {
  const std::wstring wide_name = Native(name_);
  old_value_ = EnvironmentVariableIfSet(wide_name.c_str());
  SetEnvironmentVariableW(wide_name.c_str(), value.c_str());
}

ScopedVariable::~ScopedVariable() {
  SetEnvironmentVariableW(Native(name_).c_str(), old_value_ ? old_value_->c_str() : nullptr);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const NativeString& path) {
  wchar_t previous[MAX_PATH];
  if (GetCurrentDirectoryW(MAX_PATH, previous) > 0) previous_ = previous;
  SetCurrentDirectoryW(path.c_str());
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  if (!previous_.empty()) SetCurrentDirectoryW(previous_.c_str());
}

std::optional<Program> StandInGit() {
  // Built beside the tests; CTest names it.
  const std::wstring path = EnvironmentVariable(L"STAND_IN_GIT");
  if (path.empty()) return std::nullopt;
  return Program{path, EnvironmentWithout({})};
}

}  // namespace verstamp
