#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "util/text.h"

namespace verstamp {

// The part of the version before its last "-g", each "-" made a ".":
// v1.2-5-gabc1234 gives v1.2.5, release-gcc-12-5-gabc1234 gives
// release.gcc.12.5 (describe puts the count and the hash last). Empty when
// there is no "-g" or it leads.
Text DottedVersion(TextView version);

// The first four characters after the last "-g", the start of the
// abbreviated hash whatever its length (without "-g", as in the hash
// fallback, the first four of the text), read as hexadecimal byte pairs. A
// character that is not a hexadecimal digit counts as 0.
std::uint32_t ShortHashValue(TextView version);

// The text escaped to stand inside a string literal: `"` and `\`, and `?`,
// which could otherwise begin a trigraph ("??/" is a backslash).
Text EscapeForLiteral(TextView text);

// The ten values of the header, each as its line writes it: a literal's
// contents unescaped, a number in decimal. ver_str is empty when the version
// has no dotted form (the header then leaves its line out). Templates take
// their header names from here, so that a template and the header can never
// disagree.
struct HeaderValues {
  Text ver_str;
  Text ver_str_long;
  Text ver_int;
  Text build_datex;
  Text build_date;
  Text build_time_t;
  Text build_year;
  Text build_short_year;
  Text build_month;
  Text ver_short_int;

  friend bool operator==(const HeaderValues&, const HeaderValues&) = default;
};

HeaderValues HeaderValuesFor(TextView version, const ClockReading& clock);

// The reading's date as BUILD_DATE holds it: YYYY-MM-DD.
Text DateText(const ClockReading& clock);

// The ver_str_long line of the header, "\r\n" included.
Text LongVersionLine(TextView version);

// The definition lines of version.h, each ending in "\r\n".
Text BuildHeaderText(TextView version, const ClockReading& clock);

// The definition lines of a tree that git did not describe, stamped as
// `text` (--fallback): text that need not be describe's form, so ver_str is
// all of it, each "-" made a ".", and ver_short_int is 0, there being no
// hash.
Text BuildFallbackHeaderText(TextView text, const ClockReading& clock);

// The values of those lines, for the templates of a root stamped so.
HeaderValues FallbackHeaderValuesFor(TextView text, const ClockReading& clock);

}  // namespace verstamp
