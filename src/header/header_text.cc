#include "header/header_text.h"

#include <cinttypes>
#include <cstdio>

namespace verstamp {
namespace {

// A line whose only non-ASCII part is a string literal's contents.
Text LiteralLine(std::string_view before, TextView contents, std::string_view after) {
  Text line = TextFromAscii(before);
  line.append(EscapeForLiteral(contents));
  line.append(TextFromAscii(after));
  return line;
}

template <typename... Values>
Text FormattedLine(const char* format, Values... values) {
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, format, values...);
  return TextFromAscii(std::string_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// YYMMDD with Y - 2000 as it is. For 2000 to 2009 the leading zero would
// make an octal literal (090101 does not compile, 050505 reads as 20805):
// there the same digits are written as a decimal number, without it.
Text VersionDateLine(std::int32_t short_year, int month, int day) {
  if (short_year >= 0 && short_year <= 9) {
    return FormattedLine("#define ver_int %d\r\n", (short_year * 100 + month) * 100 + day);
  }
  return FormattedLine("#define ver_int %02d%02d%02d\r\n", short_year, month, day);
}

std::uint32_t HexDigitValue(char16_t digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  return 0;
}

Text Dotted(TextView text) {
  Text dotted(text);
  for (char16_t& unit : dotted) {
    if (unit == u'-') unit = u'.';
  }
  return dotted;
}

// The ten lines, ver_str left out when `dotted` is empty.
Text HeaderLines(TextView dotted, TextView version, const ClockReading& clock,
                 std::uint32_t short_int) {
  // Y - 2000 as a signed 32-bit number: years before 2000 go negative.
  const std::int32_t short_year = static_cast<std::int32_t>(clock.year) - 2000;
  Text header;
  if (!dotted.empty()) header += LiteralLine("#define ver_str _T(\"", dotted, "\")\r\n");
  header += LongVersionLine(version);
  header += VersionDateLine(short_year, clock.month, clock.day);
  header += FormattedLine("#define BUILD_DATEX _T(\"%04x%02x%02x\")\r\n",
                          static_cast<unsigned>(clock.year), static_cast<unsigned>(clock.month),
                          static_cast<unsigned>(clock.day));
  header += FormattedLine("#define BUILD_DATE _T(\"%04d-%02d-%02d\")\r\n", clock.year, clock.month,
                          clock.day);
  header += FormattedLine("#define BUILD_TIME_T %" PRId64 "\r\n", clock.seconds);
  header += FormattedLine("#define BUILD_YEAR %d\r\n", clock.year);
  header += FormattedLine("#define BUILD_SHORT_YEAR %d\r\n", short_year);
  header += FormattedLine("#define BUILD_MONTH %d\r\n", clock.month);
  header += FormattedLine("#define ver_short_int %u\r\n", short_int);
  return header;
}

}  // namespace

Text DottedVersion(TextView version) {
  const std::size_t hash_mark = version.rfind(u"-g");
  if (hash_mark == TextView::npos || hash_mark == 0) return Text();
  return Dotted(version.substr(0, hash_mark));
}

std::uint32_t ShortHashValue(TextView version) {
  TextView source = version;
  if (const std::size_t hash_mark = version.rfind(u"-g"); hash_mark != TextView::npos) {
    source = version.substr(hash_mark + 2);
  }
  Text digits(source.substr(0, 4));
  for (char16_t& unit : digits) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
  }
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), u'0');
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    value = (value << 8) | (HexDigitValue(digits[i]) << 4) | HexDigitValue(digits[i + 1]);
  }
  return value;
}

Text EscapeForLiteral(TextView text) {
  Text escaped;
  escaped.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit == u'"' || unit == u'\\' || unit == u'?') escaped.push_back(u'\\');
    escaped.push_back(unit);
  }
  return escaped;
}

Text LongVersionLine(TextView version) {
  return LiteralLine("#define ver_str_long _T(\"", version, "\")\r\n");
}

Text BuildHeaderText(TextView version, const ClockReading& clock) {
  return HeaderLines(DottedVersion(version), version, clock, ShortHashValue(version));
}

Text BuildFallbackHeaderText(TextView text, const ClockReading& clock) {
  return HeaderLines(Dotted(text), text, clock, 0);
}

}  // namespace verstamp
