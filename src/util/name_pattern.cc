#include "util/name_pattern.h"

#include <cstdint>
#include <optional>

#include "util/utf8.h"

namespace verstamp {
namespace {

// Where a unit that is no character of its own is put: above every code
// point, so that it never equals one.
constexpr char32_t kLoneUnitBase = 0x110000;

template <typename Unit>
std::u32string FromUtf16(std::basic_string_view<Unit> units) {
  std::u32string code_points;
  code_points.reserve(units.size());
  for (std::size_t at = 0; at < units.size(); ++at) {
    const auto unit = static_cast<char32_t>(units[at]);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && at + 1 < units.size()) {
      const auto next = static_cast<char32_t>(units[at + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        code_points.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++at;
        continue;
      }
    }
    code_points.push_back(unit);
  }
  return code_points;
}

// Letters whose upper and lower case lie a fixed distance apart: upper case
// from `first` to `last`, every `stride`-th code point, lower case `delta`
// above.
struct CaseRange {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  char32_t stride;
};

constexpr CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 0x20, 1},   // A-Z
    {0x00C0, 0x00D6, 0x20, 1},   // Latin-1, before the multiplication sign
    {0x00D8, 0x00DE, 0x20, 1},   // and after it
    {0x0178, 0x0178, -0x79, 1},  // Y with diaeresis, whose small form is in Latin-1
    // Latin Extended-A in pairs; dotted and dotless i, kra, n preceded by
    // apostrophe and long s have no simple partner of their own.
    {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0179, 0x017D, 1, 2},
    // Greek with tonos, then the alphabet; U+03A2 is unassigned.
    {0x0386, 0x0386, 0x26, 1},
    {0x0388, 0x038A, 0x25, 1},
    {0x038C, 0x038C, 0x40, 1},
    {0x038E, 0x038F, 0x3F, 1},
    {0x0391, 0x03A1, 0x20, 1},
    {0x03A3, 0x03AB, 0x20, 1},
    // Cyrillic.
    {0x0400, 0x040F, 0x50, 1},
    {0x0410, 0x042F, 0x20, 1},
};

constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kCapitalSigma = 0x03A3;

bool InRange(const CaseRange& range, char32_t upper) {
  return upper >= range.first && upper <= range.last && (upper - range.first) % range.stride == 0;
}

}  // namespace

std::u32string PatternCodePoints(std::string_view units) {
  std::u32string code_points;
  code_points.reserve(units.size());
  for (std::size_t at = 0; at < units.size();) {
    const Utf8Sequence sequence = ReadUtf8Sequence(units.substr(at));
    if (sequence.well_formed) {
      code_points.push_back(sequence.code_point);
      at += sequence.length;
    } else {
      // Each byte on its own, not one replacement for the lot, so that two
      // names that differ in such bytes are never taken for the same.
      code_points.push_back(kLoneUnitBase + static_cast<unsigned char>(units[at]));
      ++at;
    }
  }
  return code_points;
}

std::u32string PatternCodePoints(std::u16string_view units) { return FromUtf16(units); }

std::u32string PatternCodePoints(std::u32string_view units) { return std::u32string(units); }

std::u32string PatternCodePoints(std::wstring_view units) {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    return FromUtf16(units);
  } else {
    return std::u32string(units.begin(), units.end());
  }
}

char32_t UpperCaseLetter(char32_t code_point) {
  if (code_point == kFinalSigma) return kCapitalSigma;
  for (const CaseRange& range : kCaseRanges) {
    const char32_t upper = code_point - static_cast<char32_t>(range.delta);
    if (InRange(range, upper)) return upper;
  }
  return code_point;
}

char32_t LowerCaseLetter(char32_t code_point) {
  for (const CaseRange& range : kCaseRanges) {
    if (InRange(range, code_point)) return code_point + static_cast<char32_t>(range.delta);
  }
  return code_point;
}

namespace {

using Token = NamePattern::Token;

// A bracket expression that starts at `text[at]` (the "["): its token, and
// `at` moved to its "]"; nothing when it is never closed.
std::optional<Token> ReadSet(std::u32string_view text, std::size_t& at) {
  Token token;
  token.kind = Token::Kind::kSet;
  std::size_t next = at + 1;
  if (next < text.size() && (text[next] == U'!' || text[next] == U'^')) {
    token.negated = true;
    ++next;
  }
  const std::size_t items_start = next;
  for (; next < text.size(); ++next) {
    if (text[next] == U']' && next > items_start) {
      at = next;
      return token;
    }
    const bool range = next + 2 < text.size() && text[next + 1] == U'-' && text[next + 2] != U']';
    if (range) {
      token.ranges.emplace_back(text[next], text[next + 2]);
      next += 2;
    } else {
      token.ranges.emplace_back(text[next], text[next]);
    }
  }
  return std::nullopt;
}

std::vector<Token> ReadPart(std::u32string_view text) {
  std::vector<Token> tokens;
  for (std::size_t at = 0; at < text.size(); ++at) {
    Token token;
    switch (text[at]) {
      case U'*':
        // "**" is "*": a run of runs is one run.
        if (!tokens.empty() && tokens.back().kind == Token::Kind::kAnyRun) continue;
        token.kind = Token::Kind::kAnyRun;
        break;
      case U'?':
        token.kind = Token::Kind::kAnyOne;
        break;
      case U'[':
        if (std::optional<Token> set = ReadSet(text, at)) {
          token = std::move(*set);
          break;
        }
        token.character = U'[';
        break;
      default:
        token.character = text[at];
        break;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool IsSeparator(char32_t character, PatternRules rules) {
  return character == U'/' || (rules.backslash_separates && character == U'\\');
}

// The parts of a path, without empty and "." ones.
std::vector<std::u32string_view> SplitPath(std::u32string_view path, PatternRules rules) {
  std::vector<std::u32string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !IsSeparator(path[at], rules)) continue;
    const std::u32string_view part = path.substr(start, at - start);
    if (!part.empty() && part != U".") parts.push_back(part);
    start = at + 1;
  }
  return parts;
}

}  // namespace

ParsedPattern NamePattern::Parse(std::u32string_view pattern, PatternRules rules) {
  NamePattern parsed;
  parsed.rules_ = rules;
  for (const char32_t character : pattern) {
    if (IsSeparator(character, rules)) parsed.is_path_pattern_ = true;
  }
  for (const std::u32string_view part : SplitPath(pattern, rules)) {
    parsed.parts_.push_back(ReadPart(part));
  }
  if (parsed.parts_.empty()) return PatternRefusal::kNamesNoDirectory;
  return parsed;
}

bool NamePattern::Matches(std::u32string_view relative_path) const {
  const std::vector<std::u32string_view> names = SplitPath(relative_path, rules_);
  if (names.empty()) return false;
  if (!is_path_pattern_) return PartMatches(parts_.front(), names.back());
  if (names.size() != parts_.size()) return false;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (!PartMatches(parts_[index], names[index])) return false;
  }
  return true;
}

bool NamePattern::TokenMatches(const Token& token, char32_t character) const {
  switch (token.kind) {
    case Token::Kind::kAnyOne:
      return true;
    case Token::Kind::kAnyRun:
      return false;  // never one character on its own
    case Token::Kind::kCharacter:
      return rules_.ignore_case ? UpperCaseLetter(token.character) == UpperCaseLetter(character)
                                : token.character == character;
    case Token::Kind::kSet:
      break;
  }
  const char32_t forms[] = {character, rules_.ignore_case ? UpperCaseLetter(character) : character,
                            rules_.ignore_case ? LowerCaseLetter(character) : character};
  bool listed = false;
  for (const auto& [first, last] : token.ranges) {
    for (const char32_t form : forms) listed = listed || (form >= first && form <= last);
  }
  return listed != token.negated;
}

// Greedy: each "*" takes as little as it can, and the last one seen takes
// one more character whenever what follows it fails; no recursion, so no
// pattern takes more than length times length steps.
bool NamePattern::PartMatches(const Part& part, std::u32string_view name) const {
  constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  std::size_t token = 0;
  std::size_t at = 0;
  std::size_t run_token = kNoRun;
  std::size_t run_end = 0;
  while (at < name.size()) {
    if (token < part.size() && part[token].kind == Token::Kind::kAnyRun) {
      run_token = token++;
      run_end = at;
    } else if (token < part.size() && TokenMatches(part[token], name[at])) {
      ++token;
      ++at;
    } else if (run_token != kNoRun) {
      token = run_token + 1;
      at = ++run_end;
    } else {
      return false;
    }
  }
  while (token < part.size() && part[token].kind == Token::Kind::kAnyRun) ++token;
  return token == part.size();
}

}  // namespace verstamp
