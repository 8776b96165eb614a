#pragma once

#include <windows.h>

#include "platform/file_time.h"

namespace verstamp {

inline FileTime FromFiletime(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return FileTimeFromTicks(ticks.QuadPart);
}

inline FILETIME ToFiletime(FileTime time) {
  ULARGE_INTEGER ticks;
  ticks.QuadPart = TicksFromFileTime(time);
  return FILETIME{ticks.LowPart, ticks.HighPart};
}

}  // namespace verstamp
