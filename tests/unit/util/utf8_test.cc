#include "util/utf8.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

struct DecodeCase {
  std::string bytes;
  Text text;
};

TEST(DecodeUtf8, WellFormedAndIllFormedInput) {
  const DecodeCase cases[] = {
      {"v1.2", u"v1.2"},
      {"\xc3\xa9", u"\u00e9"},
      {"\xe2\x82\xac", u"\u20ac"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\xff", u"\ufffd"},
      {"a\xe2\x82", u"a\ufffd"},                          // truncated: one replacement
      {"\xe2\x82z", u"\ufffdz"},                          // broken off: the next byte survives
      {"\xc0\xaf", u"\ufffd\ufffd"},                      // overlong form
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},            // encoded surrogate
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {"\x80x", u"\ufffdx"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << c.bytes;
  }
}

TEST(EncodeUtf8, RoundTripsAndReplacesLoneSurrogates) {
  const Text text = u"v\u00e9\u20ac\U0001F600";
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
  EXPECT_EQ(EncodeUtf8(Text(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");
  EXPECT_EQ(EncodeUtf8(Text(1, char16_t(0xDC00))), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace verstamp
