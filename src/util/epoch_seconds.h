#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace verstamp {

// The seconds since 1970 that a decimal integer names, as the
// reproducible-builds convention defines SOURCE_DATE_EPOCH (an optional "-",
// then digits; no sign "+", no blanks) and as git prints a commit's time,
// within the years 1 to 9999 so that every date line can show it. Nothing
// for any other value.
std::optional<std::int64_t> ParseEpochSeconds(std::string_view value);

}  // namespace verstamp
