#include "util/epoch_seconds.h"

namespace verstamp {
namespace {

// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC.
constexpr std::int64_t kEarliest = -62135596800;
constexpr std::int64_t kLatest = 253402300799;

}  // namespace

std::optional<std::int64_t> ParseEpochSeconds(std::string_view value) {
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

}  // namespace verstamp
