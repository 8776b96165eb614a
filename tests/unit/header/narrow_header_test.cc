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

struct ReplacementCase {
  const char* narrow;
  const char* expected;
};

TEST(UseNarrowNames, ReplacesInOrderEverywhere) {
  const ReplacementCase cases[] = {
      // Inside the version text too: a ")" or "_T(" there is lost.
      {"#define ver_str_long _T(\"v1)-0-gabc\")\r\n", "#define mb_ver_str_long \"v1-0-gabc\"\r\n"},
      {"#define ver_str_long _T(\"a_T(b\")\r\n", "#define mb_ver_str_long \"ab\"\r\n"},
      // "_T(" goes before ")" does: "_T)(" keeps its "_T(" only once ")" is gone.
      {"_T)(", "_T("},
      {"#define #define x", "#define mb_#define mb_x"},
      {"#defined", "#defined"},
      {"", ""},
  };
  for (const ReplacementCase& c : cases) {
    NarrowText text = c.narrow;
    UseNarrowNames(text);
    EXPECT_EQ(text, c.expected) << c.narrow;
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
  // The last line is there: nothing was cut off. (The short hash of so long a
  // text comes from its start, "xxxx", hence 0.)
  EXPECT_TRUE(narrow.ends_with("\r\n#define mb_ver_short_int 0\r\n"));
}

}  // namespace
}  // namespace verstamp
