#include "templates/template_fill.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace verstamp {
namespace {

const ClockReading kMarch20{2025, 3, 20, 1742472000};

// The facts of a repository whose describe text is `describe`.
TemplateFacts FactsFor(TextView describe, bool dirty = false) {
  const DescribeParts parts = SplitDescribe(describe);
  TemplateFacts facts;
  facts.header = HeaderValuesFor(describe, kMarch20);
  facts.tag = parts.tag;
  facts.commits_since_tag = parts.commits_since_tag;
  facts.commit = Text(u"abc1234def5678abc1234def5678abc1234def56");
  facts.commit_short = parts.commit_short;
  facts.commit_time = std::optional<std::int64_t>(1700000000);  // 2023-11-14 22:13:20 UTC
  facts.tagged = parts.tagged;
  facts.dirty = dirty;
  return facts;
}

BasicResult<FilledTemplate, TemplateError> Fill(std::string_view bytes, const TemplateFacts& facts,
                                                std::size_t byte_limit = kFilledTemplateByteLimit) {
  const auto decoded = DecodeTemplate(bytes);
  if (!decoded) return decoded.error();
  return FillTemplate(*decoded, TemplateValues(facts), byte_limit);
}

// The file a UTF-8 template gives; empty, with a failed expectation, when
// it gives none.
std::string Filled(std::string_view bytes, const TemplateFacts& facts) {
  const auto filled = Fill(bytes, facts);
  EXPECT_TRUE(filled.has_value()) << bytes;
  return filled ? filled->bytes : std::string();
}

struct NameCase {
  const char* name;
  const char* value;
};

TEST(FillTemplate, EveryNameHasItsValue) {
  // A tag that holds a quote, a backslash and a character beyond ASCII.
  const TemplateFacts facts = FactsFor(u"v1.2\"\\\u00e9-5-gabc1234", true);
  const NameCase cases[] = {
      {"VER_STR", "v1.2\"\\\xc3\xa9.5"},
      {"VER_STR_C", "v1.2\\\"\\\\\\u00E9.5"},
      {"VER_STR_RC", "v1.2\"\"\\\\\xc3\xa9.5"},
      {"VER_STR_JSON", "v1.2\\\"\\\\\xc3\xa9.5"},
      {"VER_STR_LONG", "v1.2\"\\\xc3\xa9-5-gabc1234"},
      {"VER_STR_LONG_C", "v1.2\\\"\\\\\\u00E9-5-gabc1234"},
      {"VER_STR_LONG_RC", "v1.2\"\"\\\\\xc3\xa9-5-gabc1234"},
      {"VER_STR_LONG_JSON", "v1.2\\\"\\\\\xc3\xa9-5-gabc1234"},
      {"VER_INT", "250320"},
      {"BUILD_DATEX", "07e90314"},
      {"BUILD_DATEX_C", "07e90314"},
      {"BUILD_DATEX_RC", "07e90314"},
      {"BUILD_DATEX_JSON", "07e90314"},
      {"BUILD_DATE", "2025-03-20"},
      {"BUILD_DATE_C", "2025-03-20"},
      {"BUILD_DATE_RC", "2025-03-20"},
      {"BUILD_DATE_JSON", "2025-03-20"},
      {"BUILD_TIME_T", "1742472000"},
      {"BUILD_YEAR", "2025"},
      {"BUILD_SHORT_YEAR", "25"},
      {"BUILD_MONTH", "3"},
      {"VER_SHORT_INT", "43969"},
      {"VER_TAG", "v1.2\"\\\xc3\xa9"},
      {"VER_TAG_C", "v1.2\\\"\\\\\\u00E9"},
      {"VER_TAG_RC", "v1.2\"\"\\\\\xc3\xa9"},
      {"VER_TAG_JSON", "v1.2\\\"\\\\\xc3\xa9"},
      {"VER_MAJOR", "1"},
      {"VER_MINOR", "2"},
      {"VER_PATCH", "0"},
      {"VER_COMMITS", "5"},
      {"COMMIT", "abc1234def5678abc1234def5678abc1234def56"},
      {"COMMIT_C", "abc1234def5678abc1234def5678abc1234def56"},
      {"COMMIT_RC", "abc1234def5678abc1234def5678abc1234def56"},
      {"COMMIT_JSON", "abc1234def5678abc1234def5678abc1234def56"},
      {"COMMIT_SHORT", "abc1234"},
      {"COMMIT_SHORT_C", "abc1234"},
      {"COMMIT_SHORT_RC", "abc1234"},
      {"COMMIT_SHORT_JSON", "abc1234"},
      {"COMMIT_TIME_T", "1700000000"},
      {"COMMIT_DATE", "2023-11-14"},
      {"COMMIT_DATE_C", "2023-11-14"},
      {"COMMIT_DATE_RC", "2023-11-14"},
      {"COMMIT_DATE_JSON", "2023-11-14"},
      {"TAGGED", "1"},
      {"DIRTY", "1"},
  };
  std::string template_text;
  std::string expected;
  for (const NameCase& c : cases) {
    template_text += std::string(c.name) + "=[@" + c.name + "@]\n";
    expected += std::string(c.name) + "=[" + c.value + "]\n";
  }
  EXPECT_EQ(Filled(template_text, facts), expected);
  // The table above holds every name there is.
  std::vector<std::string> tested;
  for (const NameCase& c : cases) tested.emplace_back(c.name);
  std::vector<std::string> known;
  for (const TemplateValue& value : TemplateValues(facts)) known.push_back(value.name);
  std::sort(tested.begin(), tested.end());
  std::sort(known.begin(), known.end());
  EXPECT_EQ(tested, known);
}

TEST(FillTemplate, UntaggedAndWithoutACommitTime) {
  TemplateFacts facts = FactsFor(u"abc1234");
  facts.commit_time = std::optional<std::int64_t>();
  EXPECT_EQ(Filled("[@VER_STR@][@VER_TAG@][@VER_MAJOR@.@VER_MINOR@.@VER_PATCH@.@VER_COMMITS@]"
                   "[@TAGGED@@DIRTY@][@COMMIT_SHORT@][@COMMIT_TIME_T@][@COMMIT_DATE@]",
                   facts),
            "[][][0.0.0.0][00][abc1234][0][]");
}

TEST(FillTemplate, CommitDateIsTheUtcDate) {
  TemplateFacts facts = FactsFor(u"v1-0-gabc1234");
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1970-01-01"}, {86399, "1970-01-01"}, {-1, "1969-12-31"}, {951782400, "2000-02-29"}};
  for (const auto& [seconds, date] : cases) {
    facts.commit_time = std::optional<std::int64_t>(seconds);
    EXPECT_EQ(Filled("@COMMIT_DATE@", facts), date) << seconds;
  }
}

TEST(FillTemplate, AnyOtherAtSignStays) {
  const TemplateFacts facts = FactsFor(u"v1-0-gabc1234");
  const std::pair<const char*, const char*> cases[] = {
      {"mail@example.com", "mail@example.com"},
      {"@ @@ @@@", "@ @@ @@@"},
      {"@@VER_TAG@@", "@v1@"},
      {"@VER_TAG@VER_TAG@", "v1VER_TAG@"},
      {"@ver_tag@ @VER TAG@ @VER-TAG@ @VER_TAG", "@ver_tag@ @VER TAG@ @VER-TAG@ @VER_TAG"},
      {"@VER_T\xc3\x89G@", "@VER_T\xc3\x89G@"},
      {"", ""},
  };
  for (const auto& [text, filled] : cases) {
    EXPECT_EQ(Filled(text, facts), filled) << text;
  }
}

struct UnknownCase {
  const char* text;
  std::size_t line;
  const char* name;
};

TEST(FillTemplate, AnUnknownNameIsAnErrorNamingItsLine) {
  const TemplateFacts facts = FactsFor(u"v1-0-gabc1234");
  const UnknownCase cases[] = {
      {"@VER_FOO@", 1, "VER_FOO"},
      {"@VER_TAG@\n@VER_TAG@ @X1@ @Y@", 2, "X1"},
      {"a\r\nb\r\n@VER_STR_LONG_HTML@", 3, "VER_STR_LONG_HTML"},
      {"a\rb\r\r@_@", 4, "_"},
      {"@VER_TAG@ @VER_STR_C_RC@ @NOPE@", 1, "VER_STR_C_RC"},
  };
  for (const UnknownCase& c : cases) {
    const auto filled = Fill(c.text, facts);
    ASSERT_FALSE(filled.has_value()) << c.text;
    EXPECT_EQ(filled.error(), (TemplateError{TemplateError::Kind::kUnknownName, c.line, c.name}));
  }
}

TEST(FillTemplate, AValueGitDidNotGiveFailsOnlyTheTemplatesThatUseIt) {
  const GitQueryFailure no_hash{GitQueryFailure::Kind::kNotStarted, "git rev-parse HEAD", 0};
  const GitQueryFailure no_time{GitQueryFailure::Kind::kTimedOut, "git log", 60};
  TemplateFacts facts = FactsFor(u"v1-0-gabc1234");
  facts.commit = no_hash;
  facts.commit_time = no_time;
  const struct {
    const char* text;
    std::size_t line;
    const char* name;  // nullptr: filled
    GitQueryFailure query;
  } cases[] = {
      {"a\n@COMMIT@", 2, "COMMIT", no_hash},
      {"@COMMIT_JSON@ @COMMIT_TIME_T@", 1, "COMMIT_JSON", no_hash},
      {"\n\n@COMMIT_TIME_T@ @COMMIT@", 3, "COMMIT_TIME_T", no_time},
      {"@COMMIT_DATE_C@", 1, "COMMIT_DATE_C", no_time},
      {"@COMMIT_SHORT@ @VER_TAG@", 0, nullptr, {}},
  };
  for (const auto& c : cases) {
    const auto filled = Fill(c.text, facts);
    if (c.name == nullptr) {
      EXPECT_TRUE(filled.has_value()) << c.text;
      continue;
    }
    ASSERT_FALSE(filled.has_value()) << c.text;
    EXPECT_EQ(filled.error(),
              (TemplateError{TemplateError::Kind::kNoValue, c.line, c.name, c.query}))
        << c.text;
  }
}

TEST(FillTemplate, AFileLargerThanTheLimitIsRefused) {
  // "v\u00e9": two bytes of UTF-8 for the value's second unit.
  const TemplateFacts facts = FactsFor(u"v\u00e9-2-gabc1234");
  const TemplateError too_large{TemplateError::Kind::kTooLarge, 0, {}, {}, 0};
  const struct {
    const char* text;
    std::size_t byte_limit;
    const char* filled;  // nullptr: refused
  } cases[] = {
      {"[@VER_TAG@]", 5, "[v\xc3\xa9]"},
      {"[@VER_TAG@]", 4, nullptr},
      {"[@VER_TAG@]x", 5, nullptr},
      {"@VER_TAG@@VER_TAG@@VER_TAG@", 9, "v\xc3\xa9v\xc3\xa9v\xc3\xa9"},
      {"@VER_TAG@@VER_TAG@@VER_TAG@", 8, nullptr},
      // The text around the names counts, and the byte-order mark.
      {"abcdef", 6, "abcdef"},
      {"abcdef", 5, nullptr},
      {"\xef\xbb\xbf@VER_TAG@", 6, "\xef\xbb\xbfv\xc3\xa9"},
      {"\xef\xbb\xbf@VER_TAG@", 5, nullptr},
      {"\xef\xbb\xbf", 2, nullptr},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const auto filled = Fill(c.text, facts, c.byte_limit);
    if (c.filled == nullptr) {
      ASSERT_FALSE(filled.has_value()) << c.text << " " << c.byte_limit;
      TemplateError expected = too_large;
      expected.byte_limit = c.byte_limit;
      EXPECT_EQ(filled.error(), expected) << c.text << " " << c.byte_limit;
    } else {
      ASSERT_TRUE(filled.has_value()) << c.text << " " << c.byte_limit;
      EXPECT_EQ(filled->bytes, c.filled) << c.text;
    }
  }
  // UTF-16LE: two bytes a unit, after the two of the mark.
  const std::string utf16 = "\xff\xfe" + Utf16LeBytes(u"@VER_TAG@!");
  EXPECT_TRUE(Fill(utf16, facts, 2 + 2 * 3).has_value());
  EXPECT_FALSE(Fill(utf16, facts, 2 + 2 * 3 - 1).has_value());
  // A value repeated past the default limit: refused, however long the
  // template would make the file.
  TemplateFacts long_tag = FactsFor(TextFromAscii(std::string(1023, 'x') + "-2-gabc1234"));
  std::string many;
  // 3,000 times 1,034 bytes: 3.1 MB; twice that: 6.2 MB.
  for (int i = 0; i < 3000; ++i) many += "@VER_STR_LONG@";
  EXPECT_TRUE(Fill(many, long_tag).has_value());
  many += many;
  const auto refused = Fill(many, long_tag);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, TemplateError::Kind::kTooLarge);
}

TEST(FillTemplate, Utf16LeWithBomGivesUtf16LeWithBom) {
  const TemplateFacts facts = FactsFor(u"v\u00e9-2-gabc1234");
  const Text text = u"\"@VER_TAG@\"\r\n\"@VER_TAG_RC@\"\r\n";
  const std::string bytes = "\xff\xfe" + Utf16LeBytes(text);
  const auto filled = Fill(bytes, facts);
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(filled->bytes, "\xff\xfe" + Utf16LeBytes(u"\"v\u00e9\"\r\n\"v\u00e9\"\r\n"));
}

TEST(FillTemplate, Utf8WithBomKeepsItsMark) {
  const TemplateFacts facts = FactsFor(u"v\u00e9-2-gabc1234");
  EXPECT_EQ(Filled("\xef\xbb\xbf@VER_TAG@\n", facts), "\xef\xbb\xbfv\xc3\xa9\n");
}

TEST(FillTemplate, NumbersAbove65535AreHeldThereWithOneWarningEach) {
  const TemplateFacts facts = FactsFor(u"v70000.2.65536-65536-gabc1234");
  const auto filled =
      Fill("@VER_COMMITS@ @VER_MAJOR@,@VER_MINOR@,@VER_PATCH@,@VER_COMMITS@ @VER_MAJOR@", facts);
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(filled->bytes, "65535 65535,2,65535,65535 65535");
  EXPECT_EQ(filled->warnings, (std::vector<std::string>{
                                  "VER_COMMITS is 65536, above 65535; 65535 written",
                                  "VER_MAJOR is 70000, above 65535; 65535 written",
                                  "VER_PATCH is 65536, above 65535; 65535 written",
                              }));
  // A field the template does not write is not warned of.
  const auto minor_only = Fill("@VER_MINOR@ @VER_STR_LONG@", facts);
  ASSERT_TRUE(minor_only.has_value());
  EXPECT_EQ(minor_only->warnings, std::vector<std::string>());
}

TEST(NamesUsed, EachNameOnceInOrder) {
  EXPECT_EQ(NamesUsed(u"@COMMIT@ @VER_TAG@ @@COMMIT@@ @x@ @NOPE@"),
            (std::vector<std::string>{"COMMIT", "VER_TAG", "NOPE"}));
  EXPECT_EQ(NamesUsed(u"no names @ here"), std::vector<std::string>());
}

TEST(UsesValueOf, EveryFormOfTheValueAndNoOtherValue) {
  struct Case {
    std::vector<std::string> names;
    const char* value_name;
    bool used;
  };
  const Case cases[] = {
      {{"COMMIT"}, "COMMIT", true},
      {{"VER_TAG", "COMMIT_C"}, "COMMIT", true},
      {{"COMMIT_RC"}, "COMMIT", true},
      {{"COMMIT_JSON"}, "COMMIT", true},
      {{"COMMIT_SHORT", "COMMIT_SHORT_JSON"}, "COMMIT", false},
      {{"COMMIT_TIME_T"}, "COMMIT", false},
      {{"COMMIT_DATE_JSON"}, "COMMIT_DATE", true},
      {{"COMMIT_DATE_X"}, "COMMIT_DATE", false},
      {{"COMMI"}, "COMMIT", false},
      {{}, "COMMIT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsesValueOf(c.names, c.value_name), c.used)
        << c.value_name << " in " << testing::PrintToString(c.names);
  }
}

}  // namespace
}  // namespace verstamp
