#include "header/narrow_header.h"

#include <gtest/gtest.h>

#include "header/header_text.h"

namespace verstamp {
namespace {

TEST(ToNarrowHeader, StripsWrappersAndPrefixesNames) {
  const Text header = BuildHeaderText(u"v1.2-5-gabc1234", ClockReading{2025, 3, 20, 1742472000});
  EXPECT_EQ(ToNarrowHeader(header),
            "#define mb_ver_str \"v1.2.5\"\r\n"
            "#define mb_ver_str_long \"v1.2-5-gabc1234\"\r\n"
            "#define mb_ver_int 250320\r\n"
            "#define mb_BUILD_DATEX \"07e90314\"\r\n"
            "#define mb_BUILD_DATE \"2025-03-20\"\r\n"
            "#define mb_BUILD_TIME_T 1742472000\r\n"
            "#define mb_BUILD_YEAR 2025\r\n"
            "#define mb_BUILD_SHORT_YEAR 25\r\n"
            "#define mb_BUILD_MONTH 3\r\n"
            "#define mb_ver_short_int 43969\r\n");
}

struct LineCase {
  const char16_t* line;
  const char16_t* narrow;
};

TEST(NarrowHeaderLines, RemovesOnlyTheWrapperAroundEachLiteral) {
  const LineCase cases[] = {
      // Inside the literal, ")" and "_T(" are the version's own and stay.
      {u"#define ver_str_long _T(\"v2.0(rc1)-5-gabc\")\r\n",
       u"#define mb_ver_str_long \"v2.0(rc1)-5-gabc\"\r\n"},
      {u"#define ver_str_long _T(\"a_T(b)\")\r\n", u"#define mb_ver_str_long \"a_T(b)\"\r\n"},
      {u"#define ver_str_long _T(\"x\\\")\")\r\n", u"#define mb_ver_str_long \"x\\\")\"\r\n"},
      {u"#define ver_int 250320\r\n", u"#define mb_ver_int 250320\r\n"},
      {u"#define BUILD_DATEX _T(\"07e90314\")\r\n", u"#define mb_BUILD_DATEX \"07e90314\"\r\n"},
      // Every line is handled, the last one also without a line end.
      {u"#define a 1\r\n#define b _T(\"2\")", u"#define mb_a 1\r\n#define mb_b \"2\""},
      {u"", u""},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(NarrowHeaderLines(c.line), Text(c.narrow)) << Text(c.line).size();
  }
}

TEST(ToNarrowHeader, KeepsTheWholeText) {
#ifndef _WIN32
  // On Windows the OEM code page applies (see the Win32 tests).
  EXPECT_EQ(ToNarrowHeader(u"#define ver_str_long _T(\"v\u00e9\")\r\n"),
            "#define mb_ver_str_long \"v\xc3\xa9\"\r\n");
#endif
  // Far beyond any fixed conversion buffer.
  const Text long_version(3000, u'x');
  const NarrowText narrow =
      ToNarrowHeader(BuildHeaderText(long_version + u"-1-gabc1234", ClockReading{2025, 3, 20, 0}));
  EXPECT_NE(
      narrow.find("#define mb_ver_str_long \"" + std::string(3000, 'x') + "-1-gabc1234\"\r\n"),
      std::string::npos);
  // The last line is there: nothing was cut off.
  EXPECT_TRUE(narrow.ends_with("\r\n#define mb_ver_short_int 43969\r\n"));
}

}  // namespace
}  // namespace verstamp
