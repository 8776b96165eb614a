#include "templates/literal_escapes.h"

#include <gtest/gtest.h>

#include <optional>

namespace verstamp {
namespace {

struct EscapeCase {
  const char16_t* text;
  const char16_t* escaped;
};

TEST(EscapeForCLiteral, EscapesToAscii) {
  const EscapeCase cases[] = {
      {u"v1.2-5-gabc1234", u"v1.2-5-gabc1234"},
      {u"v1\"); system(\"x", u"v1\\\"); system(\\\"x"},
      {u"a\\b", u"a\\\\b"},
      {u"v?\?/", u"v\\?\\?/"},  // no trigraph for a backslash
      {u"a\tb\x7f", u"a\\011b\\177"},
      {u"\0017", u"\\0017"},  // three digits: the 7 stays a 7
      {u"caf\u00e9 \u20ac", u"caf\\u00E9 \\u20AC"},
      {u"\U0001F600", u"\\U0001F600"},
      {u"a\xd800z", u"a\\uFFFDz"},  // an unpaired surrogate
      // A C1 control, which C takes in no \u form (a tag may hold one).
      {u"v1\x85", u"v1\\uFFFD"},
      {u"\x9f\xa0", u"\\uFFFD\\u00A0"},
      {u"", u""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeForCLiteral(c.text), Text(c.escaped)) << Text(c.text).size();
  }
}

TEST(EscapeForResourceLiteral, DoublesQuotesAndKeepsOtherCharacters) {
  const EscapeCase cases[] = {
      {u"v1.2-5-gabc1234", u"v1.2-5-gabc1234"},
      {u"v1\"x", u"v1\"\"x"},
      {u"a\\b", u"a\\\\b"},
      {u"a\t7b", u"a\\011\\067b"},  // a digit after an octal escape is one too
      {u"a\t89", u"a\\01189"},      // 8 and 9 are no octal digits
      {u"v?\?/", u"v\\077?/"},
      {u"?\?\?", u"\\077\\077?"},
      {u"?\?7", u"\\077?7"},
      {u"a?b", u"a?b"},
      {u"caf\u00e9", u"caf\u00e9"},
      {u"", u""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeForResourceLiteral(c.text), Text(c.escaped)) << Text(c.text).size();
  }
}

TEST(EscapeForJsonString, EscapesWhatJsonAndJavaScriptRequire) {
  const EscapeCase cases[] = {
      {u"v1.2-5-gabc1234", u"v1.2-5-gabc1234"},
      {u"v1\", \"x", u"v1\\\", \\\"x"},
      {u"a\\b/", u"a\\\\b/"},
      {u"\b\f\n\r\t", u"\\b\\f\\n\\r\\t"},
      {u"\001\037\x7f", u"\\u0001\\u001F\x7f"},
      {u"a\u2028b\u2029", u"a\\u2028b\\u2029"},  // line ends to JavaScript
      {u"caf\u00e9 \U0001F600", u"caf\u00e9 \U0001F600"},
      {u"a\xd800z\xdc00", u"a\\uFFFDz\\uFFFD"},  // unpaired surrogates
      {u"", u""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeForJsonString(c.text), Text(c.escaped)) << Text(c.text).size();
  }
}

// What a C compiler reads back from "..." holding `contents` up to the
// closing quote, or nothing when the literal ends before the last
// character, or is not a well-formed literal.
std::optional<Text> ReadCLiteral(TextView contents) {
  Text text;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    char16_t unit = contents[i];
    if (unit == u'"' || unit == u'\n' || unit >= 0x80) return std::nullopt;
    if (unit == u'?' && i + 1 < contents.size() && contents[i + 1] == u'?') return std::nullopt;
    if (unit != u'\\') {
      text.push_back(unit);
      continue;
    }
    if (++i == contents.size()) return std::nullopt;
    unit = contents[i];
    if (unit == u'"' || unit == u'\\' || unit == u'?') {
      text.push_back(unit);
    } else if (unit >= u'0' && unit <= u'7') {
      char16_t value = 0;
      std::size_t digits = 0;
      for (; digits < 3 && i < contents.size() && contents[i] >= u'0' && contents[i] <= u'7';
           ++digits, ++i) {
        value = static_cast<char16_t>(value * 8 + (contents[i] - u'0'));
      }
      --i;
      text.push_back(value);
    } else if (unit == u'u' || unit == u'U') {
      const std::size_t digits = unit == u'u' ? 4 : 8;
      if (i + digits >= contents.size()) return std::nullopt;
      const std::u32string code_point_text(
          contents.begin() + static_cast<std::ptrdiff_t>(i + 1),
          contents.begin() + static_cast<std::ptrdiff_t>(i + 1 + digits));
      char32_t code_point = 0;
      for (const char32_t digit : code_point_text) {
        code_point = code_point * 16 + (digit <= U'9' ? digit - U'0' : digit - U'A' + 10);
      }
      if (code_point >= 0x10000) {
        text.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
      } else {
        text.push_back(static_cast<char16_t>(code_point));
      }
      i += digits;
    } else {
      return std::nullopt;
    }
  }
  return text;
}

// What a resource compiler reads back from L"..." (`wide`, whose octal
// escapes take up to seven digits) or "..." holding `contents`, or nothing
// when the literal ends early or holds \" (which windres refuses) or "??".
std::optional<Text> ReadResourceLiteral(TextView contents, bool wide) {
  Text text;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    char16_t unit = contents[i];
    if (unit == u'\n' || unit < 0x20) return std::nullopt;
    if (unit == u'?' && i + 1 < contents.size() && contents[i + 1] == u'?') return std::nullopt;
    if (unit == u'"') {
      if (++i == contents.size() || contents[i] != u'"') return std::nullopt;
      text.push_back(u'"');
      continue;
    }
    if (unit != u'\\') {
      text.push_back(unit);
      continue;
    }
    if (++i == contents.size()) return std::nullopt;
    unit = contents[i];
    if (unit == u'\\') {
      text.push_back(unit);
    } else if (unit >= u'0' && unit <= u'7') {
      char16_t value = 0;
      for (std::size_t digits = 0; digits < (wide ? 7U : 3U) && i < contents.size() &&
                                   contents[i] >= u'0' && contents[i] <= u'7';
           ++digits, ++i) {
        value = static_cast<char16_t>(value * 8 + (contents[i] - u'0'));
      }
      --i;
      text.push_back(value);
    } else {
      return std::nullopt;
    }
  }
  return text;
}

// What a strict JSON parser reads back from a string holding `contents` up
// to the closing quote, or nothing when the string ends before the last
// character or is not well formed (a raw control character, a bad escape).
std::optional<Text> ReadJsonString(TextView contents) {
  Text text;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    char16_t unit = contents[i];
    if (unit == u'"' || unit < 0x20) return std::nullopt;
    if (unit != u'\\') {
      text.push_back(unit);
      continue;
    }
    if (++i == contents.size()) return std::nullopt;
    unit = contents[i];
    const std::u16string_view simple = u"\"\\/bfnrt";
    const std::u16string_view meaning = u"\"\\/\b\f\n\r\t";
    if (const std::size_t at = simple.find(unit); at != std::u16string_view::npos) {
      text.push_back(meaning[at]);
    } else if (unit == u'u' && i + 4 < contents.size()) {
      char16_t value = 0;
      for (std::size_t digit = 1; digit <= 4; ++digit) {
        const char16_t hex = contents[i + digit];
        const bool decimal = hex >= u'0' && hex <= u'9';
        if (!decimal && !(hex >= u'A' && hex <= u'F')) return std::nullopt;
        value = static_cast<char16_t>(value * 16 + (decimal ? hex - u'0' : hex - u'A' + 10));
      }
      text.push_back(value);
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  return text;
}

// Tags that try to end the literal, start a comment or a trigraph, or
// smuggle digits into an escape before them.
const char16_t* const kHostileTexts[] = {
    u"v1\"); system(\"rm -rf /\"); (\"",
    u"v1\\\"",
    u"v1\\",
    u"\"\"\"",
    u"v1?\?/\"",
    u"v1?\?\?=?\?'",
    u"a\t0123\0014567\17789",  // \001 and \177 end at three digits
    u"\033[31m\0370",
    u"caf\u00e9\"\\\u20ac\U0001F600",
    u"\u3041\\\"",
    u"*/ /* // \"",
};

TEST(EscapeForCLiteral, ReadsBackAsTheSameTextInOneLiteral) {
  for (const char16_t* hostile : kHostileTexts) {
    const Text text(hostile);
    EXPECT_EQ(ReadCLiteral(EscapeForCLiteral(text)), std::optional<Text>(text)) << text.size();
  }
}

TEST(EscapeForResourceLiteral, ReadsBackAsTheSameTextInEitherLiteral) {
  for (const char16_t* hostile : kHostileTexts) {
    const Text text(hostile);
    const Text escaped = EscapeForResourceLiteral(text);
    EXPECT_EQ(ReadResourceLiteral(escaped, true), std::optional<Text>(text)) << text.size();
    EXPECT_EQ(ReadResourceLiteral(escaped, false), std::optional<Text>(text)) << text.size();
  }
}

TEST(EscapeForJsonString, ReadsBackAsTheSameTextInOneString) {
  for (const char16_t* hostile : kHostileTexts) {
    const Text text(hostile);
    EXPECT_EQ(ReadJsonString(EscapeForJsonString(text)), std::optional<Text>(text)) << text.size();
  }
}

}  // namespace
}  // namespace verstamp
