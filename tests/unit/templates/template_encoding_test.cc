#include "templates/template_encoding.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

struct RoundTripCase {
  std::string bytes;
  TemplateEncoding encoding;
  Text text;
};

TEST(DecodeTemplate, GivesTheTextAndEncodesBackToTheSameBytes) {
  const RoundTripCase cases[] = {
      {"a\r\nb\nc\rd", TemplateEncoding::kUtf8, u"a\r\nb\nc\rd"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80\n", TemplateEncoding::kUtf8, u"caf\u00e9 \U0001F600\n"},
      {"", TemplateEncoding::kUtf8, u""},
      {"\xef\xbb\xbfv=@VER_STR@\r\n", TemplateEncoding::kUtf8WithBom, u"v=@VER_STR@\r\n"},
      {"\xef\xbb\xbf", TemplateEncoding::kUtf8WithBom, u""},
      {std::string("\xff\xfe"
                   "a\0\r\0\n\0\xe9\0\x3d\xd8\x00\xde",
                   14),
       TemplateEncoding::kUtf16LeWithBom, u"a\r\n\u00e9\U0001F600"},
      {"\xff\xfe", TemplateEncoding::kUtf16LeWithBom, u""},
      // UTF-16LE without its mark is no UTF-16: these bytes are UTF-8.
      {std::string("a\0b\0", 4), TemplateEncoding::kUtf8, Text(u"a\0b\0", 4)},
  };
  for (const RoundTripCase& c : cases) {
    const auto decoded = DecodeTemplate(c.bytes);
    ASSERT_TRUE(decoded.has_value()) << c.bytes;
    EXPECT_EQ(decoded->encoding, c.encoding) << c.bytes;
    EXPECT_EQ(decoded->text, c.text) << c.bytes;
    EXPECT_EQ(EncodeTemplate(decoded->encoding, decoded->text), c.bytes);
  }
}

struct RefusedCase {
  std::string bytes;
  TemplateError::Kind kind;
};

TEST(DecodeTemplate, RefusesWhatIsNeitherEncoding) {
  const RefusedCase cases[] = {
      {"v\xc3(", TemplateError::Kind::kNotUtf8},
      {"\xc0\xaf", TemplateError::Kind::kNotUtf8},      // overlong
      {"\xed\xa0\x80", TemplateError::Kind::kNotUtf8},  // an encoded surrogate
      {"ab\xe2\x82", TemplateError::Kind::kNotUtf8},    // cut off at the end
      {"\xef\xbb\xbf\xff", TemplateError::Kind::kNotUtf8},
      {std::string("\xfe\xff\0a", 4), TemplateError::Kind::kNotUtf8},  // UTF-16BE
      {std::string("\xff\xfe"
                   "a\0b",
                   5),
       TemplateError::Kind::kOddUtf16Length},
      {"\xff\xfe"
       "a",
       TemplateError::Kind::kOddUtf16Length},
  };
  for (const RefusedCase& c : cases) {
    const auto decoded = DecodeTemplate(c.bytes);
    ASSERT_FALSE(decoded.has_value()) << c.bytes;
    EXPECT_EQ(decoded.error().kind, c.kind) << c.bytes;
  }
}

TEST(EncodeTemplate, EncodesValuesBeyondAsciiToMatch) {
  EXPECT_EQ(EncodeTemplate(TemplateEncoding::kUtf8, u"\u00e9"), "\xc3\xa9");
  EXPECT_EQ(EncodeTemplate(TemplateEncoding::kUtf8WithBom, u"\u00e9"), "\xef\xbb\xbf\xc3\xa9");
  EXPECT_EQ(EncodeTemplate(TemplateEncoding::kUtf16LeWithBom, u"\u00e9"),
            std::string("\xff\xfe\xe9\0", 4));
}

TEST(TemplateErrorText, SaysWhatIsWrong) {
  EXPECT_EQ(TemplateErrorText({TemplateError::Kind::kUnknownName, 3, "VER_FOO"}),
            "line 3: unknown name @VER_FOO@");
  EXPECT_EQ(TemplateErrorText({TemplateError::Kind::kNotUtf8, 0, {}}),
            "not UTF-8 or UTF-16LE with a byte-order mark");
  EXPECT_EQ(TemplateErrorText({TemplateError::Kind::kOddUtf16Length, 0, {}}),
            "UTF-16LE with an odd number of bytes");
  using Query = GitQueryFailure::Kind;
  const std::pair<GitQueryFailure, const char*> queries[] = {
      {{Query::kNotStarted, "git rev-parse HEAD", 0},
       "line 2: no value for @COMMIT@: git rev-parse HEAD could not be started"},
      {{Query::kTimedOut, "git rev-parse HEAD", 60},
       "line 2: no value for @COMMIT@: git rev-parse HEAD did not finish within 60 s"},
      {{Query::kFailed, "git rev-parse HEAD", 0},
       "line 2: no value for @COMMIT@: git rev-parse HEAD failed"},
      {{Query::kUnreadable, "git rev-parse HEAD", 0},
       "line 2: no value for @COMMIT@: git rev-parse HEAD printed no answer that can be read"},
  };
  for (const auto& [query, text] : queries) {
    EXPECT_EQ(TemplateErrorText({TemplateError::Kind::kNoValue, 2, "COMMIT", query}), text);
  }
  const std::pair<std::size_t, const char*> limits[] = {
      {std::size_t{4} << 20, "the file it makes would be larger than 4 MiB"},
      {(std::size_t{1} << 20) + 1, "the file it makes would be larger than 1048577 bytes"},
      {100, "the file it makes would be larger than 100 bytes"},
  };
  for (const auto& [limit, text] : limits) {
    EXPECT_EQ(TemplateErrorText({TemplateError::Kind::kTooLarge, 0, {}, {}, limit}), text);
  }
}

}  // namespace
}  // namespace verstamp
