#pragma once

#include <string_view>

#include "util/text.h"

namespace verstamp {

// Header text in the narrow encoding of version_mb.h: UTF-8 on POSIX, which
// holds every character; the OEM code page on Windows, where each character
// it lacks becomes `stand_in`, and where that code page is a multi-byte one
// (932, 936, 949, 950), each character beyond ASCII becomes the octal escapes
// of its bytes. Text beyond ASCII only ever stands inside string literals.
NarrowText ToHeaderCodePage(TextView text, std::string_view stand_in);

}  // namespace verstamp
