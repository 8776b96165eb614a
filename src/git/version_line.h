#pragma once

#include <string_view>

#include "platform/native_string.h"
#include "util/text.h"

namespace verstamp {

// git's answer is read as one line of at most this many UTF-16 units, its
// line end included when it fits.
inline constexpr std::size_t kVersionLineUnitLimit = 1023;

// The version text one line of git's output gives: the bytes decoded as
// UTF-8, ended at a NUL, cut to the line limit, with every line feed and
// carriage return removed wherever they stand.
Text VersionTextFromLine(std::string_view line_bytes);

// The version text that a command-line argument stands for (--fallback),
// checked as git's answer is: its first line, by the same rules, so that
// it can be no more than git could have printed.
Text VersionTextFromArgument(std::basic_string_view<NativeChar> argument);

// How many characters of the commit hash stand in when describe has no
// answer.
inline constexpr std::size_t kAbbreviatedHashLength = 7;

// The abbreviated commit hash that stands in when describe has no answer.
Text AbbreviatedHash(TextView full_hash);

}  // namespace verstamp
