#pragma once

#include <windows.h>

#include <string>

#include "platform/extended_path.h"
#include "platform/win32/environment_win32.h"

namespace verstamp {

// This process's current directory; empty when it cannot be read.
inline std::wstring CurrentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size asked for includes the terminator
  }
}

// The "\\?\" form of a path as typed (see ExtendedPathFrom): made absolute
// here, not by GetFullPathNameW, which would make "lib." and "lib " into
// "lib". Windows keeps the current directory of each drive other than the
// current one in a variable named "=C:".
inline std::wstring ExtendedPath(const std::wstring& typed) {
  return ExtendedPathFrom(typed, CurrentDirectory(), [](wchar_t drive) {
    const wchar_t name[] = {L'=', drive, L':', L'\0'};
    return EnvironmentVariable(name);
  });
}

}  // namespace verstamp
