#include "util/name_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "util/utf8.h"

namespace verstamp {
namespace {

constexpr PatternRules kPosixRules{};
constexpr PatternRules kWindowsRules{.ignore_case = true, .backslash_separates = true};

// Matches with the POSIX rules on UTF-8 bytes, and with the Windows rules on
// the same text in UTF-16, as each platform's names come.
bool MatchesOnPosix(std::string_view pattern, std::string_view path) {
  const ParsedPattern parsed = NamePattern::Parse(pattern, kPosixRules);
  return parsed && parsed->Matches(path);
}

bool MatchesOnWindows(std::string_view pattern, std::string_view path) {
  const Text wide_pattern = DecodeUtf8(pattern);
  const Text wide_path = DecodeUtf8(path);
  const ParsedPattern parsed = NamePattern::Parse(std::u16string_view(wide_pattern), kWindowsRules);
  return parsed && parsed->Matches(std::u16string_view(wide_path));
}

TEST(NamePattern, MatchesNamesAndPathsOnBothPlatforms) {
  const struct {
    std::string_view pattern;
    std::string_view path;  // relative to the root
    bool on_posix;
    bool on_windows;
  } cases[] = {
      // A name pattern matches the last part, at any depth.
      {"build", "build", true, true},
      {"build", "app/build", true, true},
      {"build", "build/app", false, false},
      {"build", "builds", false, false},
      {"build", "rebuild", false, false},
      {"_deps", "out/build/_deps", true, true},
      // "*": any run, none included.
      {"*-src", "spdlog-src", true, true},
      {"*-src", "-src", true, true},
      {"*-src", "spdlog-src-old", false, false},
      {"*", "anything", true, true},
      {"*", ".hidden", true, true},
      {"a*b*c", "abc", true, true},
      {"a*b*c", "aXbYbZc", true, true},
      {"a*b*c", "aXbYcZ", false, false},
      {"a**c", "abbc", true, true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
      // "?": exactly one character, a letter of several bytes or units too.
      {"v?", "v1", true, true},
      {"v?", "v", false, false},
      {"v?", "v12", false, false},
      {"caf?", "café", true, true},
      {"??", "é𝄞", true, true},  // two bytes and four bytes; one unit and a pair
      {"?", "𝄞", true, true},
      // Sets, ranges, negation, and the characters that stand for themselves.
      {"[abc]x", "bx", true, true},
      {"[abc]x", "dx", false, false},
      {"v[0-9]", "v7", true, true},
      {"v[0-9]", "vx", false, false},
      {"v[!0-9]", "vx", true, true},
      {"v[^0-9]", "v7", false, false},
      {"[]]", "]", true, true},
      {"[!]]", "]", false, false},
      {"[!]]", "a", true, true},
      {"[-a]", "-", true, true},
      {"[a-]", "-", true, true},
      {"[z-a]", "m", false, false},  // a reversed range holds nothing
      {"[*]", "*", true, true},
      {"[*]", "a", false, false},
      {"[?]", "?", true, true},
      {"[", "[", true, true},  // never closed: itself
      {"a[b", "a[b", true, true},
      {"[à-ÿ]", "é", true, true},
      {"[à-ÿ]", "e", false, false},
      // Case: the same on POSIX, either on Windows.
      {"Build", "build", false, true},
      {"BUILD", "Build", false, true},
      {"[A-Z]x", "bx", false, true},
      {"[a-z]x", "Bx", false, true},
      {"[!a-z]x", "Bx", true, false},
      {"ÉTÉ", "été", false, true},
      {"ŁÓDŹ", "łódź", false, true},
      {"ΣΟΦΟΣ", "σοφος", false, true},
      {"σοφος", "σοφοσ", false, true},  // final sigma is sigma
      {"МОСКВА", "москва", false, true},
      {"ЁЖ", "ёж", false, true},
      {"STRASSE", "straße", false, false},  // no letter becomes two
      // A path pattern: the whole path, part by part.
      {"build/_deps", "build/_deps", true, true},
      {"build/_deps", "app/build/_deps", false, false},
      {"build/_deps", "build", false, false},
      {"build/*", "build/_deps", true, true},
      {"build/*", "build/_deps/spdlog-src", false, false},  // "*" stops at "/"
      {"*/*-src", "_deps/zlib-src", true, true},
      {"b*s", "build/libs", false, false},  // a name pattern sees the name only
      {"/build", "build", true, true},
      {"/build", "app/build", false, false},
      {"build/", "build", true, true},
      {"build/", "app/build", false, false},
      {"./build//_deps/", "build/_deps", true, true},
      {"Build/_DEPS", "build/_deps", false, true},
      // "\" separates on Windows only, and there escapes nothing.
      {"build\\_deps", "build/_deps", false, true},
      {"build\\_deps", "build\\_deps", true, true},
      {"build", "app\\build", false, true},
      {"\\*", "\\x", true, true},
      {"\\*", "*", false, true},  // no escape: on POSIX a "\\" and then any run
      // The root is never pruned.
      {"*", "", false, false},
      {"/*", ".", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesOnPosix(c.pattern, c.path), c.on_posix) << c.pattern << " " << c.path;
    EXPECT_EQ(MatchesOnWindows(c.pattern, c.path), c.on_windows) << c.pattern << " " << c.path;
  }
}

TEST(NamePattern, KnowsAPathPatternByItsSeparator) {
  const struct {
    std::string_view pattern;
    PatternRules rules;
    bool is_path_pattern;
  } cases[] = {
      {"build", kPosixRules, false}, {"build/", kPosixRules, true}, {"/build", kPosixRules, true},
      {"a\\b", kPosixRules, false},  {"a\\b", kWindowsRules, true}, {"[/]", kPosixRules, true},
  };
  for (const auto& c : cases) {
    const ParsedPattern parsed = NamePattern::Parse(c.pattern, c.rules);
    ASSERT_TRUE(parsed) << c.pattern;
    EXPECT_EQ(parsed->is_path_pattern(), c.is_path_pattern) << c.pattern;
  }
}

TEST(NamePattern, RefusesAPatternThatNamesNoDirectory) {
  const auto expect_refused = [](const ParsedPattern& parsed, std::string_view pattern) {
    ASSERT_FALSE(parsed) << pattern;
    EXPECT_EQ(parsed.error(), PatternRefusal::kNamesNoDirectory) << pattern;
  };
  for (const std::string_view pattern : {"", "/", "//", ".", "./", "/./"}) {
    expect_refused(NamePattern::Parse(pattern, kPosixRules), pattern);
  }
  expect_refused(NamePattern::Parse(std::string_view("\\"), kWindowsRules), "\\");
}

TEST(PatternCodePoints, DecodesEachFormAndKeepsWhatIsNotACharacter) {
  // Two bytes, three, four; then a lone continuation byte, a truncated
  // sequence, an overlong form and an encoded surrogate, each byte its own.
  EXPECT_EQ(PatternCodePoints(std::string_view("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E")),
            (std::u32string{0xE9, 0x20AC, 0x1D11E}));
  EXPECT_EQ(PatternCodePoints(std::string_view("\x80"
                                               "a\xE2\x82")),
            (std::u32string{0x110080, U'a', 0x1100E2, 0x110082}));
  EXPECT_EQ(PatternCodePoints(std::string_view("\xC0\xAF\xED\xA0\x80")),
            (std::u32string{0x1100C0, 0x1100AF, 0x1100ED, 0x1100A0, 0x110080}));
  EXPECT_EQ(PatternCodePoints(std::u16string_view(u"\xE9\xD834\xDD1E")),
            (std::u32string{0xE9, 0x1D11E}));
  const char16_t lone[] = {0xDC00, u'a', 0xD800};
  EXPECT_EQ(PatternCodePoints(std::u16string_view(lone, 3)),
            (std::u32string{0xDC00, U'a', 0xD800}));
}

TEST(NamePattern, ABrokenByteMatchesOnlyItself) {
  // Latin-1 "é" is not UTF-8's: it is not the letter, but "?" takes it.
  EXPECT_FALSE(MatchesOnPosix("caf\xC3\xA9", "caf\xE9"));
  EXPECT_TRUE(MatchesOnPosix("caf?", "caf\xE9"));
  EXPECT_TRUE(MatchesOnPosix("caf\xE9", "caf\xE9"));
  EXPECT_FALSE(MatchesOnPosix("[\xC0-\xFF]", "\xC3\xA9"));
}

TEST(CaseLetters, PairsAndTheLettersWithoutOne) {
  const struct {
    char32_t upper;
    char32_t lower;
  } pairs[] = {
      {U'A', U'a'},   {U'Z', U'z'},   {0xC0, 0xE0},   {0xDE, 0xFE},   {0x178, 0xFF},
      {0x100, 0x101}, {0x12E, 0x12F}, {0x132, 0x133}, {0x139, 0x13A}, {0x147, 0x148},
      {0x14A, 0x14B}, {0x176, 0x177}, {0x179, 0x17A}, {0x17D, 0x17E}, {0x386, 0x3AC},
      {0x38A, 0x3AF}, {0x38C, 0x3CC}, {0x38F, 0x3CE}, {0x391, 0x3B1}, {0x3A9, 0x3C9},
      {0x3AB, 0x3CB}, {0x400, 0x450}, {0x40F, 0x45F}, {0x410, 0x430}, {0x42F, 0x44F},
  };
  for (const auto& pair : pairs) {
    EXPECT_EQ(UpperCaseLetter(pair.lower), pair.upper)
        << std::hex << static_cast<std::uint32_t>(pair.lower);
    EXPECT_EQ(UpperCaseLetter(pair.upper), pair.upper)
        << std::hex << static_cast<std::uint32_t>(pair.upper);
    EXPECT_EQ(LowerCaseLetter(pair.upper), pair.lower)
        << std::hex << static_cast<std::uint32_t>(pair.upper);
    EXPECT_EQ(LowerCaseLetter(pair.lower), pair.lower)
        << std::hex << static_cast<std::uint32_t>(pair.lower);
  }
  EXPECT_EQ(UpperCaseLetter(0x3C2), 0x3A3U);  // final sigma
  EXPECT_EQ(LowerCaseLetter(0x3A3), 0x3C3U);
  // No case of their own, or none within one letter: unchanged.
  for (const char32_t same :
       {U'0', U'_', char32_t{0xD7}, char32_t{0xF7}, char32_t{0xDF}, char32_t{0x130},
        char32_t{0x131}, char32_t{0x138}, char32_t{0x149}, char32_t{0x17F}, char32_t{0x3A2},
        char32_t{0x4E00}, char32_t{0x1100E9}}) {
    EXPECT_EQ(UpperCaseLetter(same), same) << std::hex << static_cast<std::uint32_t>(same);
    EXPECT_EQ(LowerCaseLetter(same), same) << std::hex << static_cast<std::uint32_t>(same);
  }
}

}  // namespace
}  // namespace verstamp
