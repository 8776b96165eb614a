#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace verstamp {

// The seconds a SOURCE_DATE_EPOCH value names: a decimal integer, as the
// reproducible-builds convention defines it (an optional "-", then digits;
// no sign "+", no blanks), within the years 1 to 9999 so that every date
// line can show it. Nothing for any other value.
std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view value);

// The clock reading of a moment, its date read in UTC.
ClockReading UtcClockReading(std::int64_t seconds);

}  // namespace verstamp
