#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace verstamp {

// The value of an environment variable of this process; nothing when it is
// not set, an empty text when it is set empty.
inline std::optional<std::wstring> EnvironmentVariableIfSet(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD size =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();
    }
    if (size < value.size()) {
      value.resize(size);
      return value;
    }
    value.resize(size);  // the size asked for includes the terminator
  }
}

// The same, empty when unset.
inline std::wstring EnvironmentVariable(const wchar_t* name) {
  return EnvironmentVariableIfSet(name).value_or(std::wstring());
}

}  // namespace verstamp
