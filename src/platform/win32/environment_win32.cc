#include <windows.h>

#include "platform/environment.h"
#include "platform/win32/wide_win32.h"
#include "util/utf8.h"

namespace verstamp {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const std::wstring wide_name(name.begin(), name.end());
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD size =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (size < value.size()) {
      value.resize(size);
      return EncodeUtf8(TextFromWide(value));
    }
    value.resize(size);  // the size asked for includes the terminator
  }
}

}  // namespace verstamp
