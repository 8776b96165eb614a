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

TEST(ReadUtf8Sequence, TakesOneSequenceOrItsMaximalSubpart) {
  const struct {
    std::string bytes;
    bool well_formed;
    char32_t code_point;  // when well-formed
    std::size_t length;
  } cases[] = {
      {"ab", true, U'a', 1},
      {"\xe2\x82\xacz", true, U'\u20ac', 3},
      {"\xf0\x9f\x98\x80", true, U'\U0001F600', 4},
      {"\xf0\x9f\x98z", false, 0, 3},  // broken off after three
      {"\xe2\x82", false, 0, 2},       // truncated at the end
      {"\xe0\x80\x80", false, 0, 1},   // overlong: the second byte is out of range
      {"\xed\xa0\x80", false, 0, 1},   // a surrogate
      {"\x80\x80", false, 0, 1},       // a continuation byte leads nothing
      {"\xff", false, 0, 1},
  };
  for (const auto& c : cases) {
    const Utf8Sequence sequence = ReadUtf8Sequence(c.bytes);
    EXPECT_EQ(sequence.well_formed, c.well_formed) << c.bytes;
    EXPECT_EQ(sequence.length, c.length) << c.bytes;
    if (c.well_formed) {
      EXPECT_EQ(sequence.code_point, c.code_point) << c.bytes;
    }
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
