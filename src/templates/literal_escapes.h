#pragma once

#include "util/text.h"

namespace verstamp {

// A value as it may stand between the quotes of a C or C++ string literal,
// "..." or L"..." (the _C names of a template). The result is ASCII, so
// that no source character set, and no double-byte code page that would
// take a backslash as the second half of a character, can read it as
// anything else: `"` and `\` are escaped, `?` too (so that no trigraph
// forms), a control character is a three-digit octal escape, and every
// other character beyond ASCII a universal character name (\u00E9,
// \U0001F600; an unpaired surrogate is U+FFFD).
Text EscapeForCLiteral(TextView text);

// A value as it may stand between the quotes of a string literal of a
// resource script, "..." or L"..." (the _RC names), for rc.exe and windres
// alike: `"` is doubled, as both read it (windres refuses \"), `\` is
// escaped, a control character is a three-digit octal escape, and so is a
// digit from 0 to 7 right after one (in L"..." rc reads more than three
// octal digits). A "?" before another is an octal escape too, so that no
// trigraph forms (windres does not know \?). Characters beyond ASCII stay
// as they are: resource scripts have no escape that means one character
// in both kinds of literal, so they are written in the file's own encoding
// (a UTF-8 script needs "#pragma code_page(65001)", and windres, which
// reads L"..." of a UTF-8 script byte by byte, "...").
Text EscapeForResourceLiteral(TextView text);

// A value as it may stand between the quotes of a JSON string (the _JSON
// names): `"` and `\` are escaped, a control character below U+0020 is
// \b, \f, \n, \r, \t or \u00XX, and U+2028 and U+2029 are \u escapes
// too, so that the text is also a JavaScript string. Other characters stay
// as they are, in the file's own encoding (JSON is read as UTF-8 or
// UTF-16); an unpaired surrogate, which no encoding can write, is \uFFFD.
Text EscapeForJsonString(TextView text);

}  // namespace verstamp
