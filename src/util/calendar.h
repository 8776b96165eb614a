#pragma once

#include <cstdint>

namespace verstamp {

// A date of the proleptic Gregorian calendar.
struct CivilDate {
  std::int64_t year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The date `days` days after 1970-01-01 (before it when negative).
CivilDate CivilDateFromDays(std::int64_t days);

}  // namespace verstamp
