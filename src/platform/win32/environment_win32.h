#pragma once

#include <windows.h>

#include <string>

namespace verstamp {

// The value of an environment variable of this process; empty when unset.
inline std::wstring EnvironmentVariable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD size =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) return {};
    if (size < value.size()) {
      value.resize(size);
      return value;
    }
    value.resize(size);  // the size asked for includes the terminator
  }
}

}  // namespace verstamp
