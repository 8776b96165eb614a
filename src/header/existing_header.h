#pragma once

#include <string_view>

#include "util/text.h"

namespace verstamp {

// Whether bytes found in a header's place may be replaced: an empty file, or
// one that begins as the header verstamp writes there ("#define ver_str" in
// UTF-16LE for version.h, "#define mb_ver_str" for version_mb.h). Anything
// else is some project's own file.
bool IsOwnVersionH(std::string_view bytes);
bool IsOwnVersionMbH(std::string_view bytes);

// Whether the first bytes of version.h, or of version_mb.h, hold `version`
// as their ver_str_long (mb_ver_str_long), in the encoding verstamp writes
// that file in.
bool HoldsLongVersion(std::string_view version_h, TextView version);
bool HoldsNarrowLongVersion(std::string_view version_mb_h, TextView version);

}  // namespace verstamp
