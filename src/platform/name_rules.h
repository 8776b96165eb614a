#pragma once

#include "util/name_pattern.h"

namespace verstamp {

// How this platform's file systems tell names apart, for the patterns that
// name directories (--prune): Windows ignores the case of letters and
// separates a path's parts with "\" as well as "/"; POSIX does neither.
#ifdef _WIN32
inline constexpr PatternRules kNamePatternRules{.ignore_case = true, .backslash_separates = true};
#else
inline constexpr PatternRules kNamePatternRules{};
#endif

}  // namespace verstamp
