#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace verstamp {

// The clock reading of a moment, its date read in UTC: the date lines of a
// fixed moment (SOURCE_DATE_EPOCH, a commit's time) do not follow the time
// zone of the machine that stamps.
ClockReading UtcClockReading(std::int64_t seconds);

}  // namespace verstamp
