#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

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
};

TEST(ParseCommandLine, OptionsBeforeOneRoot) {
  const ParseCase cases[] = {
      {{"src"}, "src", Action::kStamp, false, false, false},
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
      // Options end at the first path: what follows is a path too.
      {{"src", "--strict"}, "", Action::kWrongPathCount, false, false, false},
      {{"--", "a", "b"}, "", Action::kWrongPathCount, false, false, false},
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
