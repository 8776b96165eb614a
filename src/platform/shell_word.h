#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace verstamp {

// The shell a user pastes a printed command into: a POSIX shell, or
// Windows's command prompt.
enum class ShellStyle { kPosix, kCommandPrompt };

#ifdef _WIN32
inline constexpr ShellStyle kNativeShellStyle = ShellStyle::kCommandPrompt;
#else
inline constexpr ShellStyle kNativeShellStyle = ShellStyle::kPosix;
#endif

// One word of a command printed for the user to paste, such as a path: as
// it is when the shell would take it so, else quoted as that shell reads it
// back. POSIX: between single quotes, a quote in it written '\''. The
// command prompt: between double quotes, which no Windows path holds; a
// "%" in it may still be read as a variable, which the prompt gives no way
// to prevent.
template <typename Char>
std::basic_string<Char> ShellWord(std::basic_string_view<Char> word, ShellStyle style) {
  const auto plain_unit = [style](Char unit) {
    if ((unit >= Char('a') && unit <= Char('z')) || (unit >= Char('A') && unit <= Char('Z')) ||
        (unit >= Char('0') && unit <= Char('9'))) {
      return true;
    }
    const std::string_view kept = style == ShellStyle::kPosix ? "_-./:@+," : "_-./:\\@+#$~[]{}";
    return static_cast<std::make_unsigned_t<Char>>(unit) < 0x80 &&
           kept.find(static_cast<char>(unit)) != std::string_view::npos;
  };
  bool plain = !word.empty();
  for (const Char unit : word) plain = plain && plain_unit(unit);
  if (plain) return std::basic_string<Char>(word);
  const Char quote = style == ShellStyle::kPosix ? Char('\'') : Char('"');
  std::basic_string<Char> quoted(1, quote);
  for (const Char unit : word) {
    if (style == ShellStyle::kPosix && unit == Char('\'')) {
      for (const char escaped : std::string_view("'\\''")) quoted.push_back(Char(escaped));
      continue;
    }
    quoted.push_back(unit);
  }
  quoted.push_back(quote);
  return quoted;
}

}  // namespace verstamp
