#include <windows.h>

#include <gtest/gtest.h>

#include "header/narrow_header.h"
#include "platform/code_page.h"
#include "platform/console.h"

namespace verstamp {
namespace {

TEST(ToHeaderCodePage, UsesTheOemCodePageWithoutBestFit) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the cases are those of code page 437";
  const struct {
    Text text;
    NarrowText narrow;
  } cases[] = {
      {u"v1.2-5-gabc1234", "v1.2-5-gabc1234"},
      {u"v\u00e9", "v\x82"},
      {u"\u00fc\u00e0", "\x81\x85"},
      // Characters 437 lacks become the stand-in, one for each...
      {u"\u6f22\u5b57", "<><>"},
      {u"a\U0001F600b", "a<>b"},
      // ...also where a best-fit look-alike would stand for an escaped
      // character and end the string literal early.
      {u"\uff02\uff3c", "<><>"},
      {u"v\u00e9\u6f22", "v\x82<>"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHeaderCodePage(c.text, "<>"), c.narrow);
}

TEST(ToNarrowHeader, NamesAndWrappersAroundOemText) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the case is one of code page 437";
  EXPECT_EQ(ToNarrowHeader(u"#define ver_str_long _T(\"v\u00e9\u6f22\")\r\n"),
            "#define mb_ver_str_long \"v\x82\\?\"\r\n");
}

TEST(ConsoleTextOf, KeepsEveryCharacter) {
  EXPECT_EQ(ConsoleTextOf(u"v\u00e9\u6f22\U0001F600"), std::wstring(L"v\u00e9\u6f22\U0001F600"));
}

}  // namespace
}  // namespace verstamp
