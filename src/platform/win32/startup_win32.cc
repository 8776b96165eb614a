#include <windows.h>

#include "platform/startup.h"
#include "platform/win32/cleanup_win32.h"

namespace verstamp {

Result<void> StartPlatform() {
  if (GetModuleHandleW(nullptr) == nullptr) {
    return Failure{FailureKind::kRefused, NativeFromAscii("GetModuleHandle failed")};
  }
  // A drive without a medium (an empty card reader met by the walk) must
  // fail the call, not stop an unattended build at a message box.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  StartInterruptCleanup();
  return {};
}

}  // namespace verstamp
