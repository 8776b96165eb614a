#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace verstamp::fuzz {

// The bytes libFuzzer hands a target.
std::string_view InputBytes(const std::uint8_t* data, std::size_t size);

// Bytes at the front of an input that make its clock reading.
inline constexpr std::size_t kClockBytes = 12;

// One stamp as the header targets see it: a clock reading and the line git
// printed.
struct StampInput {
  ClockReading clock;
  std::string_view git_line;
};

// The first kClockBytes bytes give the clock (missing ones count as 0): the
// year 1 to 9999 from two bytes, the month 1 to 12 and the day 1 to 31 from
// one each, the seconds as any 64-bit count from eight. The rest is git's
// line, so a seed is twelve bytes of any kind and then the line.
StampInput SplitStampInput(std::string_view bytes);

}  // namespace verstamp::fuzz
