// version.h's text from a clock reading and git's line: its lines, names and
// values read back as a compiler would.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/header_lines.h"
#include "fuzz/property.h"
#include "git/version_line.h"
#include "header/header_text.h"

namespace verstamp::fuzz {
namespace {

struct LineRule {
  std::string_view name;
  bool is_literal;
};

constexpr std::array<LineRule, 10> kLines = {{{"ver_str", true},
                                              {"ver_str_long", true},
                                              {"ver_int", false},
                                              {"BUILD_DATEX", true},
                                              {"BUILD_DATE", true},
                                              {"BUILD_TIME_T", false},
                                              {"BUILD_YEAR", false},
                                              {"BUILD_SHORT_YEAR", false},
                                              {"BUILD_MONTH", false},
                                              {"ver_short_int", false}}};

// Where the count and hash begin: the last "-g", found from the end.
std::size_t LastHashMark(TextView version) {
  for (std::size_t at = version.size(); at >= 2; --at) {
    if (version[at - 2] == u'-' && version[at - 1] == u'g') return at - 2;
  }
  return TextView::npos;
}

Text ExpectedDotted(TextView version) {
  const std::size_t mark = LastHashMark(version);
  if (mark == TextView::npos || mark == 0) return Text();
  Text dotted;
  for (const char16_t unit : version.substr(0, mark)) dotted.push_back(unit == u'-' ? u'.' : unit);
  return dotted;
}

std::uint32_t HexValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return 0;
}

// Read digit by digit: with an odd count the leading "0" of the byte pairs
// adds nothing.
std::uint32_t ExpectedShortHash(TextView version) {
  const std::size_t mark = LastHashMark(version);
  const TextView hash = mark == TextView::npos ? version : version.substr(mark + 2);
  std::uint32_t value = 0;
  for (const char16_t unit : hash.substr(0, 4)) value = value * 16 + HexValue(unit);
  return value;
}

std::string Padded(long long value, std::size_t width) {
  std::string digits = std::to_string(value);
  // printf's width counts a minus sign; verstamp's values below zero are
  // never narrower than their width.
  if (value >= 0 && digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string Hex(unsigned value, std::size_t width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[value % 16]);
    value /= 16;
  } while (value != 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Each line's expected value, in kLines' order.
std::array<Text, 10> ExpectedValues(TextView version, const ClockReading& clock) {
  const long long short_year = clock.year - 2000LL;
  // YYMMDD; a leading 0 (the years 2000 to 2009) would make it an octal
  // literal, so the same digits stand without it.
  std::string version_date = Padded(short_year, 2) + Padded(clock.month, 2) + Padded(clock.day, 2);
  if (short_year >= 0 && short_year <= 9) {
    version_date.erase(0, version_date.find_first_not_of('0'));
  }
  const std::array<std::string, 8> dates = {
      version_date,
      Hex(static_cast<unsigned>(clock.year), 4) + Hex(static_cast<unsigned>(clock.month), 2) +
          Hex(static_cast<unsigned>(clock.day), 2),
      Padded(clock.year, 4) + "-" + Padded(clock.month, 2) + "-" + Padded(clock.day, 2),
      std::to_string(clock.seconds),
      std::to_string(clock.year),
      std::to_string(short_year),
      std::to_string(clock.month),
      std::to_string(ExpectedShortHash(version))};
  std::array<Text, 10> values = {ExpectedDotted(version), Text(version)};
  for (std::size_t i = 0; i < dates.size(); ++i) values[i + 2] = FromAscii<char16_t>(dates[i]);
  return values;
}

void CheckHeaderText(const StampInput& input) {
  const Text version = VersionTextFromLine(input.git_line);
  const Text header = BuildHeaderText(version, input.clock);

  const Text dotted = ExpectedDotted(version);
  RequireEqual(DottedVersion(version), dotted, "DottedVersion cuts at the last -g past the start");
  Require(ShortHashValue(version) == ExpectedShortHash(version),
          "ShortHashValue reads the first four hash characters as hexadecimal");

  RequireEqual(UnescapeLiteral<char16_t>(EscapeForLiteral(version)), version,
               "an escaped version reads back as the version");

  const auto definitions = ReadDefinitions<char16_t>(header, LiteralWrapper::kGenericText);
  // Without a dotted form the ver_str line is left out.
  const std::size_t first = dotted.empty() ? 1 : 0;
  Require(definitions.size() == kLines.size() - first, "ten lines, or nine without ver_str");
  const std::array<Text, 10> values = ExpectedValues(version, input.clock);
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const LineRule& rule = kLines[first + i];
    RequireEqual(definitions[i].name, FromAscii<char16_t>(rule.name),
                 "the names stand in their fixed order");
    Require(definitions[i].is_literal == rule.is_literal, "literals where literals belong");
    RequireEqual(definitions[i].value, values[first + i], "each line holds its value");
  }

  const std::size_t long_line_start = first == 0 ? header.find(u"\r\n") + 2 : 0;
  const Text long_line = LongVersionLine(version);
  RequireEqual(TextView(header).substr(long_line_start, long_line.size()), long_line,
               "LongVersionLine is the header's ver_str_long line");
}

}  // namespace
}  // namespace verstamp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  verstamp::fuzz::CheckHeaderText(
      verstamp::fuzz::SplitStampInput(verstamp::fuzz::InputBytes(data, size)));
  return 0;
}
