#include <windows.h>

#include <ctime>

#include "platform/clock.h"

namespace verstamp {

ClockReading ReadClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return ClockReading{local.wYear, local.wMonth, local.wDay,
                      static_cast<std::int64_t>(_time64(nullptr))};
}

}  // namespace verstamp
