#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/name_rules.h"
#include "util/utf8.h"

namespace verstamp {
namespace {

using Action = ParsedCommandLine::Action;

ParsedCommandLine Parse(std::initializer_list<const char*> words) {
  std::vector<NativeString> arguments;
  for (const char* word : words) arguments.push_back(NativeFromAscii(word));
  return ParseCommandLine(arguments);
}

struct ParseCase {
  std::initializer_list<const char*> words;
  const char* root;
  Action action;
  bool include_root;
  bool strict;
  bool rebuild_on_change;
  bool quiet = false;
};

TEST(ParseCommandLine, OptionsAroundOneRoot) {
  const ParseCase cases[] = {
      {{"src"}, "src", Action::kStamp, false, false, false},
      {{"-q", "src"}, "src", Action::kStamp, false, false, false, true},
      {{"--quiet", "--strict", "src"}, "src", Action::kStamp, false, true, false, true},
      {{"--include-root", "--strict", "src"}, "src", Action::kStamp, true, true, false},
      {{"--rebuild-on-change", "src"}, "src", Action::kStamp, false, false, true},
      {{"--", "--strict"}, "--strict", Action::kStamp, false, false, false},
      {{"--strict", "--", "-"}, "-", Action::kStamp, false, true, false},
      {{"-"}, "-", Action::kStamp, false, false, false},
      {{""}, "", Action::kStamp, false, false, false},
      {{"-h"}, "", Action::kShowHelp, false, false, false},
      {{"--strict", "--help", "src"}, "", Action::kShowHelp, false, true, false},
      {{"-V"}, "", Action::kShowVersion, false, false, false},
      {{"--version", "a", "b"}, "", Action::kShowVersion, false, false, false},
      {{}, "", Action::kWrongPathCount, false, false, false},
      {{"a", "b"}, "", Action::kWrongPathCount, false, false, false},
      {{"--strict"}, "", Action::kWrongPathCount, false, true, false},
      // Options may follow ROOT, or stand on both sides of it; after "--"
      // everything is a path.
      {{"src", "--include-root"}, "src", Action::kStamp, true, false, false},
      {{"--strict", "src", "--include-root", "-q"}, "src", Action::kStamp, true, true, false, true},
      {{"src", "--", "--strict"}, "", Action::kWrongPathCount, false, false, false},
      {{"--", "--x"}, "--x", Action::kStamp, false, false, false},
      {{"--include-root", "--", "--x", "--"}, "", Action::kWrongPathCount, false, false, false},
      {{"--", "--"}, "--", Action::kStamp, false, false, false},
      {{"src", "--", "-"}, "", Action::kWrongPathCount, false, false, false},
      {{"a", "--strict", "b"}, "", Action::kWrongPathCount, false, false, false},
      {{"--", "a", "b"}, "", Action::kWrongPathCount, false, false, false},
      {{"src", "--help"}, "", Action::kShowHelp, false, false, false},
      {{"src", "--bogus"}, "", Action::kBadOption, false, false, false},
      {{"--", "-h"}, "-h", Action::kStamp, false, false, false},
      {{"--bogus", "src"}, "", Action::kBadOption, false, false, false},
      {{"-x", "src"}, "", Action::kBadOption, false, false, false},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const char* word : c.words) shown.append(word).append(" ");
    const ParsedCommandLine parsed = Parse(c.words);
    EXPECT_EQ(parsed.action, c.action) << shown;
    if (c.action != Action::kStamp) continue;
    EXPECT_EQ(parsed.options.root, NativeFromAscii(c.root)) << shown;
    EXPECT_EQ(parsed.options.include_root, c.include_root) << shown;
    EXPECT_EQ(parsed.options.strict, c.strict) << shown;
    EXPECT_EQ(parsed.options.rebuild_on_change, c.rebuild_on_change) << shown;
    EXPECT_EQ(parsed.options.quiet, c.quiet) << shown;
  }
}

TEST(ParseCommandLine, WrongPathCountGivesAHint) {
  for (const auto& words :
       {std::initializer_list<const char*>{}, std::initializer_list<const char*>{"a", "b"},
        std::initializer_list<const char*>{"--strict"}}) {
    const ParsedCommandLine parsed = Parse(words);
    EXPECT_EQ(parsed.action, Action::kWrongPathCount);
    EXPECT_EQ(parsed.message, NativeFromAscii("verstamp: give one ROOT; try 'verstamp --help'\n"));
  }
}

// Whether each --prune pattern, in the order given, prunes `relative_path`.
std::vector<bool> PrunedBy(const ParsedCommandLine& parsed, const char* relative_path) {
  std::vector<bool> pruned;
  const NativeString path = NativeFromAscii(relative_path);
  for (const NamePattern& pattern : parsed.options.prune) {
    pruned.push_back(pattern.Matches(std::basic_string_view<NativeChar>(path)));
  }
  return pruned;
}

TEST(ParseCommandLine, PrunePatternsRepeatInEitherForm) {
  const ParsedCommandLine parsed =
      Parse({"--prune", "build", "src", "--prune=*/_deps", "--prune=--strict", "--prune", "-x"});
  ASSERT_EQ(parsed.action, Action::kStamp);
  EXPECT_EQ(parsed.options.root, NativeFromAscii("src"));
  // A value joined to its option is the value, whatever it looks like.
  EXPECT_FALSE(parsed.options.strict);
  EXPECT_EQ(PrunedBy(parsed, "build"), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(PrunedBy(parsed, "app/build"), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(PrunedBy(parsed, "out/_deps"), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(PrunedBy(parsed, "--strict"), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(PrunedBy(parsed, "-x"), (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(Parse({"src"}).options.prune.empty());
}

TEST(ParseCommandLine, DescribeOptionsKeepTheirOrderAndJoinTheirPatterns) {
  const ParsedCommandLine parsed = Parse({"--exclude", "rc-*", "src", "--first-parent", "--dirty",
                                          "--match=v*", "--match", "-x", "--exclude="});
  ASSERT_EQ(parsed.action, Action::kStamp);
  EXPECT_EQ(parsed.options.root, NativeFromAscii("src"));
  EXPECT_TRUE(parsed.options.dirty);
  // A PATTERN that begins with "-" is joined to its option, so that git
  // cannot take it for one of its own.
  EXPECT_EQ(parsed.options.describe_tag_options,
            (std::vector<std::string>{"--exclude=rc-*", "--first-parent", "--match=v*",
                                      "--match=-x", "--exclude="}));
  const ParsedCommandLine plain = Parse({"src"});
  EXPECT_FALSE(plain.options.dirty);
  EXPECT_TRUE(plain.options.describe_tag_options.empty());
}

TEST(ParseCommandLine, DescribePatternsReachGitAsUtf8) {
#ifdef _WIN32
  const NativeString pattern = L"v\u00e9*";
#else
  const NativeString pattern = "v\xc3\xa9*";
#endif
  const ParsedCommandLine parsed = ParseCommandLine(
      std::vector<NativeString>{NativeFromAscii("--match"), pattern, NativeFromAscii("src")});
  EXPECT_EQ(parsed.options.describe_tag_options, (std::vector<std::string>{"--match=v\xc3\xa9*"}));
}

TEST(ParseCommandLine, DescribePatternOptionsNeedAPattern) {
  for (const char* option : {"--match", "--exclude"}) {
    const ParsedCommandLine parsed = Parse({"src", option});
    EXPECT_EQ(parsed.action, Action::kBadOption) << option;
    EXPECT_EQ(parsed.message, NativeFromAscii("verstamp: " + std::string(option) +
                                              " needs a PATTERN; try --help\n"));
  }
}

TEST(ParseCommandLine, PruneReadsNamesAsThePlatformDoes) {
  const ParsedCommandLine parsed = Parse({"--prune", "Build\\_Deps", "src"});
  ASSERT_EQ(parsed.action, Action::kStamp);
  EXPECT_EQ(PrunedBy(parsed, "build/_deps"), (std::vector<bool>{kNamePatternRules.ignore_case}));
#ifdef _WIN32
  EXPECT_TRUE(kNamePatternRules.ignore_case && kNamePatternRules.backslash_separates);
#else
  EXPECT_FALSE(kNamePatternRules.ignore_case || kNamePatternRules.backslash_separates);
#endif
}

TEST(ParseCommandLine, PruneNeedsAPatternThatNamesADirectory) {
  const NativeString message =
      NativeFromAscii("verstamp: --prune needs a PATTERN that names a directory; try --help\n");
  for (const auto& words : {std::initializer_list<const char*>{"src", "--prune"},
                            std::initializer_list<const char*>{"--prune=", "src"},
                            std::initializer_list<const char*>{"--prune", "/", "src"},
                            std::initializer_list<const char*>{"--prune", ".", "src"}}) {
    const ParsedCommandLine parsed = Parse(words);
    EXPECT_EQ(parsed.action, Action::kBadOption);
    EXPECT_EQ(parsed.message, message);
  }
}

TEST(ParseCommandLine, CommitTimeAndFallback) {
  EXPECT_FALSE(Parse({"src"}).options.commit_time);
  EXPECT_TRUE(Parse({"src", "--commit-time"}).options.commit_time);
  EXPECT_EQ(Parse({"src"}).options.fallback, std::nullopt);
  const struct {
    std::initializer_list<const char*> words;
    std::optional<Text> fallback;
  } cases[] = {
      {{"--include-root", "--fallback", "1.2-rc", "src"}, u"1.2-rc"},
      {{"--fallback=1.2", "src", "--include-root"}, u"1.2"},
      // A value joined to its option is the value, whatever it looks like;
      // the last one given counts.
      {{"--include-root", "--fallback=--strict", "src"}, u"--strict"},
      {{"--include-root", "--fallback", "-rc1", "src"}, u"-rc1"},
      {{"--include-root", "--fallback=1", "--fallback=2", "src"}, u"2"},
      {{"--include-root", "--fallback", "v1\r\nv2", "src"}, u"v1"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = Parse(c.words);
    ASSERT_EQ(parsed.action, Action::kStamp) << *c.words.begin();
    EXPECT_EQ(parsed.options.fallback, c.fallback);
    EXPECT_FALSE(parsed.options.strict);
  }
}

TEST(ParseCommandLine, FallbackNeedsATextAndIncludeRoot) {
  const NativeString needs_text = NativeFromAscii(
      "verstamp: --fallback needs a TEXT whose first line is not empty; try --help\n");
  const NativeString needs_include_root =
      NativeFromAscii("verstamp: --fallback needs --include-root; try --help\n");
  const struct {
    std::initializer_list<const char*> words;
    const NativeString& message;
  } cases[] = {
      {{"--include-root", "--fallback=", "src"}, needs_text},
      {{"--include-root", "--fallback", "", "src"}, needs_text},
      {{"--include-root", "--fallback", "\nv1", "src"}, needs_text},
      {{"--include-root", "src", "--fallback"}, needs_text},
      {{"--fallback", "v1", "src"}, needs_include_root},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = Parse(c.words);
    EXPECT_EQ(parsed.action, Action::kBadOption);
    EXPECT_EQ(parsed.message, c.message);
  }
}

// The option names --help lists ("-j, --jobs N" gives -j and --jobs; "--"
// too), read from the text itself so that an option added there is tested
// here without a word.
std::vector<std::string> OptionNamesOfHelp() {
  std::vector<std::string> names;
  std::istringstream lines(UsageText());
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start == 0 || line[start] != '-') continue;
    std::istringstream heading(line.substr(start, line.find("  ", start) - start));
    for (std::string word; heading >> word;) {
      if (word.ends_with(',')) word.pop_back();
      if (word.starts_with('-')) names.push_back(word);
    }
  }
  return names;
}

TEST(ParseCommandLine, AnOptionNameIsNoValueOfTheOptionBeforeIt) {
  std::vector<std::string> names = OptionNamesOfHelp();
  // What the reader must find in today's --help, or it reads nothing.
  for (const char* name : {"-h", "--help", "-j", "--jobs", "--strict", "--include-root", "--"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  const struct {
    const char* option;
    const char* value_name;
  } value_options[] = {{"--fallback", "TEXT"},
                       {"--prune", "PATTERN"},
                       {"--template", "FILE.in"},
                       {"--match", "PATTERN"},
                       {"--exclude", "PATTERN"}};
  // An option with its value joined is given as one argument too.
  for (const char* joined : {"--jobs=4", "-j4", "--fallback=1.0", "--template=a.in"}) {
    names.emplace_back(joined);
  }
  for (const auto& value_option : value_options) {
    for (const std::string& name : names) {
      const std::string option = value_option.option;
      const ParsedCommandLine parsed =
          Parse({"--include-root", option.c_str(), name.c_str(), "src"});
      EXPECT_EQ(parsed.action, Action::kBadOption) << option << " " << name;
      std::string message = "verstamp: ";
      message.append(option).append(" needs a ").append(value_option.value_name);
      message.append(", not the option '").append(name).append("'; join a ");
      message.append(value_option.value_name).append(" that begins with -, as in ");
      message.append(option).append("=").append(name).append("; try --help\n");
      EXPECT_EQ(parsed.message, NativeFromAscii(message)) << option << " " << name;
    }
  }
}

TEST(ParseCommandLine, AValueThatOnlyBeginsWithADashIsTheValue) {
  const ParsedCommandLine parsed = Parse({"--include-root", "--fallback", "--x", "--match", "-q1",
                                          "--template", "-j.in", "--exclude", "--strict=1", "src"});
  ASSERT_EQ(parsed.action, Action::kStamp);
  EXPECT_EQ(parsed.options.fallback, Text(u"--x"));
  EXPECT_EQ(parsed.options.describe_tag_options,
            (std::vector<std::string>{"--match=-q1", "--exclude=--strict=1"}));
  ASSERT_EQ(parsed.options.templates.size(), 1U);
  EXPECT_EQ(parsed.options.templates[0].output, NativeFromAscii("-j"));
  EXPECT_FALSE(parsed.options.quiet || parsed.options.strict || parsed.options.jobs);
}

// An argument as the platform passes it: UTF-8 bytes, or UTF-16 on Windows.
NativeString ArgumentOf(const Text& text) {
#ifdef _WIN32
  return NativeString(text.begin(), text.end());
#else
  return EncodeUtf8(text);
#endif
}

TEST(ParseCommandLine, FallbackHoldsNoControlCharacter) {
  const NativeString refused = NativeFromAscii(
      "verstamp: --fallback needs a TEXT whose first line holds no control character, as no git "
      "tag can; try --help\n");
  const struct {
    Text text;
    std::optional<Text> fallback;  // nothing: refused
  } cases[] = {
      {u"1.2\t3", std::nullopt},
      {u"\x1b[31m1.2", std::nullopt},
      {u"1.2\x7f", std::nullopt},
      {u"\x01", std::nullopt},
      {u"1.2\x1f", std::nullopt},
      {u"a\rb", std::nullopt},
      {u"1.2\r\r\n", std::nullopt},
      // The line's end is none of the line; what follows it is not read.
      {u"1.2\r", u"1.2"},
      {u"1.2\r\n", u"1.2"},
      {u"1.2\n\t\x1b", u"1.2"},
      // Blanks and the rest of ASCII, and characters beyond it (C1 controls
      // among them), are kept as they are.
      {u"1.2 beta", u"1.2 beta"},
      {u"1.2~rc^1:[x]?", u"1.2~rc^1:[x]?"},
      {u"v\u0085\u00e9", u"v\u0085\u00e9"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(
        std::vector<NativeString>{NativeFromAscii("--include-root"), NativeFromAscii("--fallback"),
                                  ArgumentOf(c.text), NativeFromAscii("src")});
    const std::string shown = EncodeUtf8(c.text);
    if (!c.fallback) {
      EXPECT_EQ(parsed.action, Action::kBadOption) << shown;
      EXPECT_EQ(parsed.message, refused) << shown;
      continue;
    }
    EXPECT_EQ(parsed.action, Action::kStamp) << shown;
    EXPECT_EQ(parsed.options.fallback, c.fallback) << shown;
  }
}

TEST(ParseCommandLine, HideHeadersOnlyWhenAsked) {
  EXPECT_FALSE(Parse({"src"}).options.hide_headers);
  const ParsedCommandLine parsed = Parse({"--hide-headers", "--strict", "src"});
  EXPECT_EQ(parsed.action, Action::kStamp);
  EXPECT_TRUE(parsed.options.hide_headers);
  EXPECT_TRUE(parsed.options.strict);
  EXPECT_EQ(parsed.options.root, NativeFromAscii("src"));
}

TEST(ParseCommandLine, UnknownOptionIsNamed) {
  EXPECT_EQ(Parse({"--colour", "src"}).message,
            NativeFromAscii("verstamp: unknown option '--colour'; try --help\n"));
}

}  // namespace
}  // namespace verstamp
