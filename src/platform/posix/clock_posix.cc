#include <ctime>

#include "platform/clock.h"

namespace verstamp {

ClockReading ReadClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      static_cast<std::int64_t>(now)};
}

}  // namespace verstamp
