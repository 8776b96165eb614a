#pragma once

#include <string_view>

#include "util/text.h"

namespace verstamp {

// Header text in the narrow encoding of version_mb.h: UTF-8 on POSIX, which
// holds every character; the OEM code page on Windows, where each character
// it lacks becomes `stand_in`.
NarrowText ToHeaderCodePage(TextView text, std::string_view stand_in);

}  // namespace verstamp
