#include <windows.h>

#include "framework/startup.h"

namespace verstamp {

StartupStatus StartFramework() {
  if (GetModuleHandleW(nullptr) == nullptr) return StartupStatus::kNoModuleHandle;
  // A drive without a medium (an empty card reader met by the walk) must
  // fail the call, not stop an unattended build at a message box.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  return StartupStatus::kReady;
}

}  // namespace verstamp
