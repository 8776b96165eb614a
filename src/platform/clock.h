#pragma once

#include <cstdint>

namespace verstamp {

struct ClockReading {
  // Local wall-clock date.
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  std::int64_t seconds = 0;
};

ClockReading ReadClock();

}  // namespace verstamp
