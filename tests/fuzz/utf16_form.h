#pragma once

#include <string_view>

#include "util/text.h"

namespace verstamp::fuzz {

// Whether every surrogate in the text stands in a high-low pair.
bool IsWellFormedUtf16(TextView text);

// The text with each surrogate that is not part of a pair made U+FFFD: what
// any UTF-8 form of it can give back.
Text WithLoneSurrogatesReplaced(TextView text);

// The bytes read as UTF-16LE units, as version.h is written; an odd last
// byte is no unit.
Text Utf16LeUnits(std::string_view bytes);

}  // namespace verstamp::fuzz
