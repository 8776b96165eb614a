#include "templates/literal_escapes.h"

#include <utility>

namespace verstamp {
namespace {

bool IsControl(char16_t unit) { return unit < 0x20 || unit == 0x7F; }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// C allows no universal character name below U+00A0 but $, @ and `: the C1
// controls U+0080 to U+009F have no \u spelling a C compiler takes, and no
// one escape names them in both "..." and L"...".
bool IsC1Control(char16_t unit) { return unit >= 0x80 && unit <= 0x9F; }

// Three digits, so that a digit after it never joins it in C.
void AppendOctalEscape(Text& out, char16_t unit) {
  out.push_back(u'\\');
  out.push_back(static_cast<char16_t>(u'0' + ((unit >> 6) & 7)));
  out.push_back(static_cast<char16_t>(u'0' + ((unit >> 3) & 7)));
  out.push_back(static_cast<char16_t>(u'0' + (unit & 7)));
}

void AppendHex(Text& out, char32_t value, int digits) {
  constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

// The letter of JSON's two-character escape for `unit`, or 0.
char16_t JsonEscapeLetter(char16_t unit) {
  constexpr std::pair<char16_t, char16_t> kEscapes[] = {
      {u'"', u'"'},  {u'\\', u'\\'}, {u'\b', u'b'}, {u'\f', u'f'},
      {u'\n', u'n'}, {u'\r', u'r'},  {u'\t', u't'},
  };
  for (const auto& [escaped, letter] : kEscapes) {
    if (unit == escaped) return letter;
  }
  return 0;
}

}  // namespace

Text EscapeForCLiteral(TextView text) {
  Text escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'"' || unit == u'\\' || unit == u'?') {
      escaped.push_back(u'\\');
      escaped.push_back(unit);
    } else if (IsControl(unit)) {
      AppendOctalEscape(escaped, unit);
    } else if (unit < 0x80) {
      escaped.push_back(unit);
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      escaped.append(u"\\U");
      AppendHex(escaped, code_point, 8);
      ++i;
    } else {
      escaped.append(u"\\u");
      const bool unnamed = IsHighSurrogate(unit) || IsLowSurrogate(unit) || IsC1Control(unit);
      AppendHex(escaped, unnamed ? 0xFFFD : unit, 4);
    }
  }
  return escaped;
}

Text EscapeForResourceLiteral(TextView text) {
  Text escaped;
  escaped.reserve(text.size());
  bool after_octal_escape = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool octal_digit = unit >= u'0' && unit <= u'7';
    const bool before_question_mark = unit == u'?' && i + 1 < text.size() && text[i + 1] == u'?';
    if (IsControl(unit) || (octal_digit && after_octal_escape) || before_question_mark) {
      AppendOctalEscape(escaped, unit);
      after_octal_escape = true;
      continue;
    }
    after_octal_escape = false;
    if (unit == u'"') {
      escaped.append(u"\"\"");
    } else if (unit == u'\\') {
      escaped.append(u"\\\\");
    } else {
      escaped.push_back(unit);
    }
  }
  return escaped;
}

Text EscapeForJsonString(TextView text) {
  Text escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const char16_t letter = JsonEscapeLetter(unit);
    if (letter != 0) {
      escaped.push_back(u'\\');
      escaped.push_back(letter);
    } else if (unit < 0x20 || unit == 0x2028 || unit == 0x2029) {
      escaped.append(u"\\u");
      AppendHex(escaped, unit, 4);
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      escaped.push_back(unit);
      escaped.push_back(text[++i]);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      escaped.append(u"\\uFFFD");
    } else {
      escaped.push_back(unit);
    }
  }
  return escaped;
}

}  // namespace verstamp
