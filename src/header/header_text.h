#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "util/text.h"

namespace verstamp {

// The part of the version before its first "-g", each "-" made a ".":
// v1.2-5-gabc1234 gives v1.2.5. Empty when "-g" is missing or leads.
Text DottedVersion(TextView version);

// Up to four characters of the version, as a rule the first four digits of
// the abbreviated hash, read as hexadecimal byte pairs. A character that is
// not a hexadecimal digit counts as 0.
std::uint32_t ShortHashValue(TextView version);

// The text with `"` and `\` escaped, to stand inside a string literal.
Text EscapeForLiteral(TextView text);

// The definition lines of version.h, each ending in "\r\n".
Text BuildHeaderText(TextView version, const ClockReading& clock);

}  // namespace verstamp
