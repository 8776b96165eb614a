#include "header/header_text.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

struct DottedCase {
  const char16_t* version;
  const char16_t* dotted;
};

TEST(DottedVersion, CutsAtLastHashMarkAndDotsHyphens) {
  const DottedCase cases[] = {
      {u"v1.2-5-gabc1234", u"v1.2.5"},
      {u"v1-2-3-5-gabc1234", u"v1.2.3.5"},
      // The tag's own "-g" stays: describe puts the count and hash last.
      {u"v1-gamma-5-gabc1234", u"v1.gamma.5"},
      {u"release-gcc-12-5-gabc1234", u"release.gcc.12.5"},
      {u"v2.0(rc1)-5-gabc1234", u"v2.0(rc1).5"},
      {u"abc1234", u""},    // the hash fallback has no "-g"
      {u"-gabc1234", u""},  // "-g" at index 0 gives no dotted form
      {u"x-g", u"x"},
      // describe's mark of a modified tree follows the hash, which it leaves
      // out with it; the hash alone still gives none.
      {u"v1.2-5-gabc1234-dirty", u"v1.2.5"},
      {u"v1-gamma-5-gabc1234-dirty", u"v1.gamma.5"},
      {u"abc1234-dirty", u""},
  };
  for (const DottedCase& c : cases) {
    EXPECT_EQ(DottedVersion(c.version), Text(c.dotted)) << Text(c.version).size();
  }
}

struct HashCase {
  const char16_t* version;
  std::uint32_t value;
};

TEST(ShortHashValue, ReadsTheStartOfTheHashWhateverItsLength) {
  const HashCase cases[] = {
      {u"v1.2-5-gabc1234", 0xABC1},            // start of the abbreviated hash
      {u"v1.2-5-gabc123456789", 0xABC1},       // core.abbrev=12 and longer hashes
      {u"release-gcc-12-5-g9876543", 0x9876},  // the last "-g", not the tag's
      {u"a1b2c3d", 0xA1B2},                    // the seven-character fallback: its first four
      {u"ABCDEF0", 0xABCD},
      {u"abc", 0x0ABC},  // odd count: a "0" goes in front
      {u"f", 0x0F},
      {u"", 0},
      {u"v1-0-gab", 0xAB},  // fewer than four after "-g": what there is
      {u"v1-0-g", 0},
      // However long the text, the hash decides.
      {u"face-release-candidate-with-a-long-name-5-g9876543", 0x9876},
      // Anything that is not a hexadecimal digit counts as 0.
      {u"zz12345", 0x0012},
      {u"v1-0-gxyz1", 0x0001},
      // The mark of a modified tree comes after the four.
      {u"v1.2-5-gabc1234-dirty", 0xABC1},
      {u"abc1234-dirty", 0xABC1},
  };
  for (const HashCase& c : cases) {
    const Text version(c.version);
    EXPECT_EQ(ShortHashValue(version), c.value) << "version of length " << version.size();
  }
}

TEST(EscapeForLiteral, EscapesQuoteBackslashAndQuestionMark) {
  EXPECT_EQ(EscapeForLiteral(u"v1\"x\\y)_T(\u00e9"), Text(u"v1\\\"x\\\\y)_T(\u00e9"));
  // "??/" would be a trigraph for a backslash.
  EXPECT_EQ(EscapeForLiteral(u"v?\?/"), Text(u"v\\?\\?/"));
  EXPECT_EQ(EscapeForLiteral(u""), Text());
}

const ClockReading kMarch20{2025, 3, 20, 1742472000};

TEST(BuildHeaderText, DescribeFormGivesTenLinesInOrder) {
  EXPECT_EQ(BuildHeaderText(u"v1.2-5-gabc1234", kMarch20),
            Text(u"#define ver_str _T(\"v1.2.5\")\r\n"
                 u"#define ver_str_long _T(\"v1.2-5-gabc1234\")\r\n"
                 u"#define ver_int 250320\r\n"
                 u"#define BUILD_DATEX _T(\"07e90314\")\r\n"
                 u"#define BUILD_DATE _T(\"2025-03-20\")\r\n"
                 u"#define BUILD_TIME_T 1742472000\r\n"
                 u"#define BUILD_YEAR 2025\r\n"
                 u"#define BUILD_SHORT_YEAR 25\r\n"
                 u"#define BUILD_MONTH 3\r\n"
                 u"#define ver_short_int 43969\r\n"));
}

TEST(BuildHeaderText, HashFallbackLeavesOutTheDottedLine) {
  const Text header = BuildHeaderText(u"a1b2c3d", kMarch20);
  EXPECT_EQ(header.find(u"ver_str "), Text::npos);
  EXPECT_EQ(header.substr(0, 41), Text(u"#define ver_str_long _T(\"a1b2c3d\")\r\n#defi"));
  EXPECT_NE(header.find(u"#define ver_short_int 41394\r\n"), Text::npos);
}

struct DateCase {
  ClockReading clock;
  const char16_t* expected_fragment;
};

TEST(BuildHeaderText, DateAndTimeFields) {
  const DateCase cases[] = {
      {{2025, 3, 20, 0}, u"#define ver_int 250320\r\n"},
      {{2009, 12, 1, 0}, u"#define BUILD_DATEX _T(\"07d90c01\")\r\n"},
      {{2009, 12, 1, 0}, u"#define BUILD_DATE _T(\"2009-12-01\")\r\n"},
      {{2009, 1, 1, 0}, u"#define BUILD_MONTH 1\r\n"},
      {{2009, 1, 1, 0}, u"#define BUILD_SHORT_YEAR 9\r\n"},
      // Before 2000 the short year goes negative.
      {{1999, 3, 20, 0}, u"#define ver_int -10320\r\n"},
      {{1999, 3, 20, 0}, u"#define BUILD_SHORT_YEAR -1\r\n"},
      {{1985, 3, 20, 0}, u"#define ver_int -150320\r\n"},
      // 2000 to 2009 without the leading zero that would make them octal.
      {{2000, 1, 1, 0}, u"#define ver_int 101\r\n"},
      {{2005, 5, 5, 0}, u"#define ver_int 50505\r\n"},
      {{2009, 1, 1, 0}, u"#define ver_int 90101\r\n"},
      {{2010, 1, 1, 0}, u"#define ver_int 100101\r\n"},
      // Seconds past 2038 do not wrap.
      {{2040, 1, 1, 2208988800}, u"#define BUILD_TIME_T 2208988800\r\n"},
      {{1969, 12, 31, -1}, u"#define BUILD_TIME_T -1\r\n"},
  };
  for (const DateCase& c : cases) {
    const Text header = BuildHeaderText(u"a1b2c3d", c.clock);
    EXPECT_NE(header.find(c.expected_fragment), Text::npos) << c.clock.year << "-" << c.clock.month;
  }
}

TEST(BuildHeaderText, QuotesInTheVersionCannotEndTheLiteral) {
  const Text header = BuildHeaderText(u"v\"1\\-0-gabc1234", kMarch20);
  EXPECT_EQ(header.substr(0, header.find(u"\r\n#define ver_int")),
            Text(u"#define ver_str _T(\"v\\\"1\\\\.0\")\r\n"
                 u"#define ver_str_long _T(\"v\\\"1\\\\-0-gabc1234\")"));
}

// The values templates are filled with are the header's own.
TEST(HeaderValuesFor, HoldsEachLineValueUnescaped) {
  const HeaderValues values = HeaderValuesFor(u"v\"1-5-gabc1234", kMarch20);
  EXPECT_EQ(values, (HeaderValues{u"v\"1.5", u"v\"1-5-gabc1234", u"250320", u"07e90314",
                                  u"2025-03-20", u"1742472000", u"2025", u"25", u"3", u"43969"}));
  EXPECT_EQ(HeaderValuesFor(u"abc1234", kMarch20).ver_str, Text());
}

// The lines from ver_int to BUILD_MONTH, which depend on the clock alone.
Text DateLines(const Text& header) {
  const std::size_t start = header.find(u"#define ver_int");
  return header.substr(start, header.find(u"#define ver_short_int") - start);
}

TEST(BuildFallbackHeaderText, AllOfTheTextDottedAndNoHash) {
  const Text header = BuildFallbackHeaderText(u"1.2-rc\"1\"-gabc", kMarch20);
  EXPECT_EQ(header.substr(0, header.find(u"#define ver_int")),
            Text(u"#define ver_str _T(\"1.2.rc\\\"1\\\".gabc\")\r\n"
                 u"#define ver_str_long _T(\"1.2-rc\\\"1\\\"-gabc\")\r\n"));
  EXPECT_EQ(DateLines(header), DateLines(BuildHeaderText(u"v1-0-gabc1234", kMarch20)));
  EXPECT_TRUE(header.ends_with(u"\r\n#define BUILD_MONTH 3\r\n#define ver_short_int 0\r\n"));
}

}  // namespace
}  // namespace verstamp
