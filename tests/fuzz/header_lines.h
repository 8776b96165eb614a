#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/property.h"

namespace verstamp::fuzz {

// How a header wraps its string literals: version.h as _T("..."),
// version_mb.h as plain "...".
enum class LiteralWrapper { kGenericText, kPlain };

// One "#define NAME VALUE" line, read back as a compiler would.
template <typename Unit>
struct Definition {
  std::basic_string<Unit> name;
  bool is_literal = false;
  // The value as written: for a literal, what stands between its quotes.
  std::basic_string<Unit> written;
  // For a literal its contents with the escapes undone; else the number.
  std::basic_string<Unit> value;
};

template <typename Unit>
std::basic_string<Unit> FromAscii(std::string_view ascii) {
  return std::basic_string<Unit>(ascii.begin(), ascii.end());
}

// Undoes the C escapes verstamp writes (\" \\ \?). Anything that could end
// the literal early, begin another escape or form a trigraph fails.
template <typename Unit>
std::basic_string<Unit> UnescapeLiteral(std::basic_string_view<Unit> written) {
  Require(written.find(FromAscii<Unit>("??")) == std::basic_string_view<Unit>::npos,
          "no literal holds \"??\", which could begin a trigraph");
  std::basic_string<Unit> value;
  for (std::size_t i = 0; i < written.size(); ++i) {
    Require(written[i] != Unit('"'), "no literal holds an unescaped quote");
    if (written[i] == Unit('\\')) {
      ++i;
      Require(i < written.size(), "no literal ends in a lone backslash");
      Require(written[i] == Unit('"') || written[i] == Unit('\\') || written[i] == Unit('?'),
              "a backslash in a literal escapes only a quote, a backslash or a question mark");
    }
    value.push_back(written[i]);
  }
  return value;
}

template <typename Unit>
bool IsDecimalNumber(std::basic_string_view<Unit> value) {
  if (value.starts_with(Unit('-'))) value.remove_prefix(1);
  if (value.empty()) return false;
  for (const Unit unit : value) {
    if (unit < Unit('0') || unit > Unit('9')) return false;
  }
  return true;
}

template <typename Unit>
bool IsIdentifier(std::basic_string_view<Unit> name) {
  if (name.empty()) return false;
  for (const Unit unit : name) {
    const bool letter = (unit >= Unit('a') && unit <= Unit('z')) ||
                        (unit >= Unit('A') && unit <= Unit('Z')) || unit == Unit('_');
    if (!letter && !(unit >= Unit('0') && unit <= Unit('9'))) return false;
  }
  return true;
}

template <typename Unit>
Definition<Unit> ReadDefinition(std::basic_string_view<Unit> line, LiteralWrapper wrapper) {
  const std::basic_string<Unit> define = FromAscii<Unit>("#define ");
  Require(line.starts_with(define), "each line is a #define");
  line.remove_prefix(define.size());
  const std::size_t blank = line.find(Unit(' '));
  Require(blank != std::basic_string_view<Unit>::npos, "each #define has a name and a value");
  Definition<Unit> definition;
  definition.name = line.substr(0, blank);
  Require(IsIdentifier<Unit>(definition.name), "each defined name is an identifier");
  const std::basic_string_view<Unit> value = line.substr(blank + 1);
  const bool generic = wrapper == LiteralWrapper::kGenericText;
  const std::basic_string<Unit> open = FromAscii<Unit>(generic ? "_T(\"" : "\"");
  const std::basic_string<Unit> close = FromAscii<Unit>(generic ? "\")" : "\"");
  if (value.starts_with(open)) {
    Require(value.size() >= open.size() + close.size() && value.ends_with(close),
            "a literal closes at the end of its line");
    definition.is_literal = true;
    definition.written = value.substr(open.size(), value.size() - open.size() - close.size());
    definition.value = UnescapeLiteral<Unit>(definition.written);
  } else {
    Require(IsDecimalNumber(value), "a value that is no literal is a decimal number");
    definition.written = value;
    definition.value = value;
  }
  return definition;
}

// Every line of a header, each of which must end in CR LF and hold no other
// CR or LF.
template <typename Unit>
std::vector<Definition<Unit>> ReadDefinitions(std::basic_string_view<Unit> header,
                                              LiteralWrapper wrapper) {
  const std::basic_string<Unit> line_end = FromAscii<Unit>("\r\n");
  std::vector<Definition<Unit>> definitions;
  while (!header.empty()) {
    const std::size_t end = header.find(line_end);
    Require(end != std::basic_string_view<Unit>::npos, "every line ends in CR LF");
    const std::basic_string_view<Unit> line = header.substr(0, end);
    Require(line.find(Unit('\r')) == std::basic_string_view<Unit>::npos &&
                line.find(Unit('\n')) == std::basic_string_view<Unit>::npos,
            "no line holds a raw CR or LF");
    definitions.push_back(ReadDefinition(line, wrapper));
    header.remove_prefix(end + line_end.size());
  }
  return definitions;
}

}  // namespace verstamp::fuzz
