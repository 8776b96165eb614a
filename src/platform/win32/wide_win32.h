#pragma once

#include <string>
#include <string_view>

#include "util/text.h"

namespace verstamp {

// On Windows wchar_t is a UTF-16 code unit, as char16_t is: the two text
// types hold the same units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring WideFromText(TextView text) { return std::wstring(text.begin(), text.end()); }

inline Text TextFromWide(std::wstring_view wide) { return Text(wide.begin(), wide.end()); }

}  // namespace verstamp
