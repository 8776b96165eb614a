#include "git/version_line.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

struct LineCase {
  std::string line;
  Text version;
};

TEST(VersionTextFromLine, CleansOneLineOfOutput) {
  const LineCase cases[] = {
      {"v1.2-5-gabc1234\n", u"v1.2-5-gabc1234"},
      {"v1.2-5-gabc1234\r\n", u"v1.2-5-gabc1234"},
      {"\r\n", u""},
      {"a\rb\n", u"ab"},
      {"no line end", u"no line end"},
      {std::string("ab\0cd\n", 6), u"ab"},
      {"v\xe9\n", u"v\ufffd"},
      {"v\xc3\xa9\n", u"v\u00e9"},
      // One line of at most 1023 units, its line end included when it fits.
      {std::string(2000, 'x') + "\n", Text(1023, u'x')},
      {std::string(1023, 'x') + "\n", Text(1023, u'x')},
      {std::string(1022, 'x') + "\r\n", Text(1022, u'x')},
      // A surrogate pair that the limit would split is left out whole.
      {std::string(1022, 'x') + "\xf0\x9f\x98\x80", Text(1022, u'x')},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(VersionTextFromLine(c.line), c.version) << c.line.substr(0, 40);
  }
}

TEST(VersionTextFromArgument, TheFirstLineByTheSameRules) {
  const struct {
    std::string argument;
    Text version;
  } cases[] = {
      {"1.2.0", u"1.2.0"},
      {"1.2\r\nsecond", u"1.2"},
      {"\nsecond", u""},
      {"a\rb", u"ab"},
      {std::string("ab\0cd", 5), u"ab"},
      {std::string(2000, 'x'), Text(1023, u'x')},
  };
  for (const auto& c : cases) {
    const NativeString argument(c.argument.begin(), c.argument.end());
    EXPECT_EQ(VersionTextFromArgument(argument), c.version) << c.argument.substr(0, 40);
  }
}

TEST(AbbreviatedHash, TakesSevenCharactersOrAll) {
  EXPECT_EQ(AbbreviatedHash(u"0123456789abcdef0123456789abcdef01234567"), Text(u"0123456"));
  EXPECT_EQ(AbbreviatedHash(u"abc"), Text(u"abc"));
}

}  // namespace
}  // namespace verstamp
