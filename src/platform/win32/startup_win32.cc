#include <windows.h>

#include "platform/startup.h"
#include "platform/win32/cleanup_win32.h"

namespace verstamp {

std::optional<std::string_view> StartPlatform() {
  if (GetModuleHandleW(nullptr) == nullptr) return "Fatal Error: GetModuleHandle failed\n";
  // A drive without a medium (an empty card reader met by the walk) must
  // fail the call, not stop an unattended build at a message box.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  StartInterruptCleanup();
  return std::nullopt;
}

}  // namespace verstamp
