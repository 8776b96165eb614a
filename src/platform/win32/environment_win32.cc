#include <windows.h>

#include "platform/environment.h"
#include "platform/win32/environment_win32.h"
#include "platform/win32/wide_win32.h"
#include "util/utf8.h"

namespace verstamp {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const std::wstring wide_name(name.begin(), name.end());
  const std::optional<std::wstring> value = EnvironmentVariableIfSet(wide_name.c_str());
  if (!value) return std::nullopt;
  return EncodeUtf8(TextFromWide(*value));
}

}  // namespace verstamp
