#pragma once

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace verstamp {

// Writes every byte, going on after short writes (a file that reaches a size
// limit takes what fits first). False when the handle refuses more.
inline bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace verstamp
