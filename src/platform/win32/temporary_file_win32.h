#pragma once

#include <windows.h>

#include <string>

#include "platform/temporary_name.h"
#include "platform/win32/cleanup_win32.h"
#include "platform/win32/handle_win32.h"

namespace verstamp {

// A temporary file beside `path` (its name in `temporary`), made and
// registered for removal on an interrupt in one step; the caller forgets it
// once it is renamed or removed. It shares deletion, so that the interrupt
// handler can remove it while another thread is still writing it: Windows
// removes it when that thread's handle closes, at the latest when the
// process ends. It shares neither reading nor writing, so a later run's
// RemoveLeftoverTemporaries cannot open it while this handle is open.
inline UniqueHandle CreateTemporaryFile(const std::wstring& path, DWORD attributes,
                                        std::wstring& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(path, GetCurrentProcessId(), attempt);
    const CleanupStep step;
    UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, attributes, nullptr));
    if (file.valid()) {
      RegisterTemporaryFile(temporary);
      return file;
    }
    // Left by a killed run with the same process number: take another name.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return UniqueHandle();
}

}  // namespace verstamp
