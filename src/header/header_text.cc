#include "header/header_text.h"

#include <cinttypes>
#include <cstdio>

namespace verstamp {
namespace {

// A definition whose value is a string literal: only its contents can be
// anything but ASCII.
Text LiteralLine(std::string_view name, TextView contents) {
  Text line = TextFromAscii("#define ");
  line.append(TextFromAscii(name));
  line.append(u" _T(\"");
  line.append(EscapeForLiteral(contents));
  line.append(u"\")\r\n");
  return line;
}

Text NumberLine(std::string_view name, TextView value) {
  Text line = TextFromAscii("#define ");
  line.append(TextFromAscii(name));
  line.push_back(u' ');
  line.append(value);
  line.append(u"\r\n");
  return line;
}

template <typename... Values>
Text Formatted(const char* format, Values... values) {
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, format, values...);
  return TextFromAscii(std::string_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// YYMMDD with Y - 2000 as it is. For 2000 to 2009 the leading zero would
// make an octal literal (090101 does not compile, 050505 reads as 20805):
// there the same digits are written as a decimal number, without it.
Text VersionDateValue(std::int32_t short_year, int month, int day) {
  if (short_year >= 0 && short_year <= 9) {
    return Formatted("%d", (short_year * 100 + month) * 100 + day);
  }
  return Formatted("%02d%02d%02d", short_year, month, day);
}

std::uint32_t HexDigitValue(char16_t digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  return 0;
}

// Each "-" made ".".
Text Dotted(TextView text) {
  Text dotted(text);
  for (char16_t& unit : dotted) {
    if (unit == u'-') unit = u'.';
  }
  return dotted;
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

Text LongVersionLine(TextView version) { return LiteralLine("ver_str_long", version); }

Text DateText(const ClockReading& clock) {
  return Formatted("%04d-%02d-%02d", clock.year, clock.month, clock.day);
}

HeaderValues HeaderValuesFor(TextView version, const ClockReading& clock) {
  // Y - 2000 as a signed 32-bit number: years before 2000 go negative.
  const std::int32_t short_year = static_cast<std::int32_t>(clock.year) - 2000;
  HeaderValues values;
  values.ver_str = DottedVersion(version);
  values.ver_str_long = Text(version);
  values.ver_int = VersionDateValue(short_year, clock.month, clock.day);
  values.build_datex =
      Formatted("%04x%02x%02x", static_cast<unsigned>(clock.year),
                static_cast<unsigned>(clock.month), static_cast<unsigned>(clock.day));
  values.build_date = DateText(clock);
  values.build_time_t = Formatted("%" PRId64, clock.seconds);
  values.build_year = Formatted("%d", clock.year);
  values.build_short_year = Formatted("%d", short_year);
  values.build_month = Formatted("%d", clock.month);
  values.ver_short_int = Formatted("%u", ShortHashValue(version));
  return values;
}

namespace {

// The ten lines, ver_str left out when it is empty.
Text HeaderTextOf(const HeaderValues& values) {
  Text header;
  if (!values.ver_str.empty()) header += LiteralLine("ver_str", values.ver_str);
  header += LiteralLine("ver_str_long", values.ver_str_long);
  header += NumberLine("ver_int", values.ver_int);
  header += LiteralLine("BUILD_DATEX", values.build_datex);
  header += LiteralLine("BUILD_DATE", values.build_date);
  header += NumberLine("BUILD_TIME_T", values.build_time_t);
  header += NumberLine("BUILD_YEAR", values.build_year);
  header += NumberLine("BUILD_SHORT_YEAR", values.build_short_year);
  header += NumberLine("BUILD_MONTH", values.build_month);
  header += NumberLine("ver_short_int", values.ver_short_int);
  return header;
}

}  // namespace

Text BuildHeaderText(TextView version, const ClockReading& clock) {
  return HeaderTextOf(HeaderValuesFor(version, clock));
}

HeaderValues FallbackHeaderValuesFor(TextView text, const ClockReading& clock) {
  // The text stands for the whole of describe's answer: it is dotted as a
  // whole, and there is no hash to take a number from.
  HeaderValues values = HeaderValuesFor(text, clock);
  values.ver_str = Dotted(text);
  values.ver_short_int = Formatted("%u", 0U);
  return values;
}

Text BuildFallbackHeaderText(TextView text, const ClockReading& clock) {
  return HeaderTextOf(FallbackHeaderValuesFor(text, clock));
}

}  // namespace verstamp
