#pragma once

#include <string>
#include <string_view>

namespace verstamp {

// The lines that keep git from showing the two headers at the top of a
// working tree: "/" anchors each to the directory the exclude file serves.
inline constexpr std::string_view kHiddenHeaderLines[] = {"/version.h", "/version_mb.h"};

// The text of a git exclude file with each of kHiddenHeaderLines in it once:
// a line already there (with "\n" or "\r\n" after it, or none at the end)
// is kept as it is and not added again; the others are added at the end, in
// that order, ending as the file's first line does ("\n" when it has none),
// after a line end for a last line that lacked one. Every other byte stays.
std::string WithHiddenHeaders(std::string_view exclude_text);

}  // namespace verstamp
