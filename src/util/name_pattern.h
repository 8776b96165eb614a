#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace verstamp {

// How a pattern meets the names it is matched against. The rules are the
// same everywhere; a platform only picks which of these apply.
struct PatternRules {
  // Letters match either case, as names do on Windows' file systems.
  bool ignore_case = false;
  // "\" separates the parts of a path as "/" does, as on Windows.
  bool backslash_separates = false;
};

// The code points of a name or pattern: UTF-8 for 8-bit units, UTF-16 for
// 16-bit ones, UTF-32 for 32-bit ones. A byte that is not part of a
// well-formed UTF-8 sequence stands for itself, above every code point, so
// that it matches only itself, "?" or "*"; an unpaired surrogate stands for
// itself too. No name is refused and none is changed by matching.
std::u32string PatternCodePoints(std::string_view units);
std::u32string PatternCodePoints(std::u16string_view units);
std::u32string PatternCodePoints(std::u32string_view units);
std::u32string PatternCodePoints(std::wstring_view units);

// The letter in upper and in lower case, for the letters of ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic; any other code point is its own.
// Windows compares names by their upper case, and so does a pattern that
// ignores case (final sigma and sigma are the same letter).
char32_t UpperCaseLetter(char32_t code_point);
char32_t LowerCaseLetter(char32_t code_point);

// Why a pattern is refused.
enum class PatternRefusal {
  // "", "/", ".": it names nothing, or only the root, which is never pruned.
  kNamesNoDirectory,
};

class NamePattern;
using ParsedPattern = BasicResult<NamePattern, PatternRefusal>;

// A shell-style pattern that a directory is matched against:
//   *       any run of characters, none included, within one part of a path
//   ?       exactly one character
//   [...]   one of the characters listed, or in a range "a-z"; "[!...]" or
//           "[^...]" one that is not; a "]" right after the "[" (or the
//           "!"/"^") and a "-" first or last stand for themselves; a "["
//           that is never closed stands for itself
// Every other character stands for itself; there is no escape character (a
// "\" is a Windows path's separator), so "[*]" matches a "*".
//
// A pattern that holds a "/" (or with backslash_separates a "\") is a path
// pattern: it is matched against the directory's whole path relative to the
// root, part by part, and "*" never crosses a "/"; a "/" at either end and
// "." parts are ignored, so "/build" and "build/" both name ROOT/build only.
// Any other pattern is a name pattern, matched against the directory's name
// wherever it lies.
class NamePattern {
 public:
  static ParsedPattern Parse(std::u32string_view pattern, PatternRules rules);
  template <typename Unit>
  static ParsedPattern Parse(std::basic_string_view<Unit> pattern, PatternRules rules) {
    return Parse(std::u32string_view(PatternCodePoints(pattern)), rules);
  }

  bool is_path_pattern() const { return is_path_pattern_; }

  // Whether the directory at `relative_path` below the root (its parts
  // joined by "/", its name last) matches. The root itself, an empty path,
  // never does.
  bool Matches(std::u32string_view relative_path) const;
  template <typename Unit>
  bool Matches(std::basic_string_view<Unit> relative_path) const {
    return Matches(std::u32string_view(PatternCodePoints(relative_path)));
  }

  // One item of a part: a character, "?", "*" or a bracket expression.
  struct Token {
    enum class Kind { kCharacter, kAnyOne, kAnyRun, kSet };
    Kind kind = Kind::kCharacter;
    char32_t character = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // first, last
  };

 private:
  using Part = std::vector<Token>;

  bool PartMatches(const Part& part, std::u32string_view name) const;
  bool TokenMatches(const Token& token, char32_t character) const;

  PatternRules rules_;
  bool is_path_pattern_ = false;
  std::vector<Part> parts_;
};

}  // namespace verstamp
