#pragma once

#include <string>
#include <string_view>

namespace verstamp {

// One argument as it stands in a Windows command line, so that the C
// runtime's reading of the line (CommandLineToArgvW, the wmain of git and
// of any MinGW or MSVC program) gives it back unchanged: a word without
// blanks or quotes as it is, anything else between quotes, with each quote
// escaped and the backslashes before a quote or the closing quote doubled.
// A plain rule, kept here so that it is tested on every platform.
template <typename Char>
std::basic_string<Char> QuotedArgument(std::basic_string_view<Char> argument) {
  const auto needs_quotes = [](Char unit) {
    return unit == Char(' ') || unit == Char('\t') || unit == Char('\n') || unit == Char('\v') ||
           unit == Char('"');
  };
  bool plain = !argument.empty();
  for (const Char unit : argument) plain = plain && !needs_quotes(unit);
  if (plain) return std::basic_string<Char>(argument);
  std::basic_string<Char> quoted(1, Char('"'));
  std::size_t backslashes = 0;
  for (const Char unit : argument) {
    if (unit == Char('\\')) {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote.
    quoted.append(unit == Char('"') ? backslashes * 2 + 1 : backslashes, Char('\\'));
    backslashes = 0;
    quoted.push_back(unit);
  }
  quoted.append(backslashes * 2, Char('\\'));
  quoted.push_back(Char('"'));
  return quoted;
}

}  // namespace verstamp
