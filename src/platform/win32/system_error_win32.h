#pragma once

#include <windows.h>

#include <string>

#include "platform/failure.h"

namespace verstamp {

// The system's own words for an error code, without the line end that
// Windows puts after them.
inline std::wstring SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) text = L"error " + std::to_wstring(error);
  return text;
}

// The failure an error code tells: exhausted when no handle, or nothing the
// system holds for one, was left.
inline Failure FailureOf(DWORD error) {
  return Failure{error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES
                     ? FailureKind::kExhausted
                     : FailureKind::kRefused,
                 SystemErrorText(error)};
}

}  // namespace verstamp
