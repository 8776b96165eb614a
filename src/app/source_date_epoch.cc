#include "app/source_date_epoch.h"

#include "util/calendar.h"

namespace verstamp {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC.
constexpr std::int64_t kEarliest = -62135596800;
constexpr std::int64_t kLatest = 253402300799;

}  // namespace

std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view value) {
  const bool negative = !value.empty() && value.front() == '-';
  if (negative) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return std::nullopt;
    magnitude = magnitude * 10 + (digit - '0');
    // Checked at every digit, so the number never overflows.
    if (magnitude > (negative ? -kEarliest : kLatest)) return std::nullopt;
  }
  return negative ? -magnitude : magnitude;
}

ClockReading UtcClockReading(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  if (seconds % kSecondsPerDay < 0) --days;  // the day a moment before 1970 falls on
  const CivilDate date = CivilDateFromDays(days);
  return ClockReading{static_cast<int>(date.year), date.month, date.day, seconds};
}

}  // namespace verstamp
