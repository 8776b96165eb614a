#include "header/utc_clock.h"

#include "util/calendar.h"

namespace verstamp {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

ClockReading UtcClockReading(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  if (seconds % kSecondsPerDay < 0) --days;  // the day a moment before 1970 falls on
  const CivilDate date = CivilDateFromDays(days);
  return ClockReading{static_cast<int>(date.year), date.month, date.day, seconds};
}

}  // namespace verstamp
