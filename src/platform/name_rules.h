#pragma once

#include "util/name_pattern.h"

namespace verstamp {

// How this platform's file systems tell names apart. For the patterns that
// name directories (--prune): Windows ignores the case of letters and
// separates a path's parts with "\" as well as "/"; POSIX does neither.
#ifdef _WIN32
inline constexpr PatternRules kNamePatternRules{.ignore_case = true, .backslash_separates = true};
#else
inline constexpr PatternRules kNamePatternRules{};
#endif

// What a ":" in a path is. On Windows it names a drive ("C:x" is relative to
// that drive's own folder, not to the one it is given in) or a stream of a
// file ("x.txt:s"), so a path that holds one leaves the folder it is taken
// in or writes into another file; POSIX file systems keep it in a name like
// any other character.
enum class PathColon { kNameCharacter, kDriveOrStream };
#ifdef _WIN32
inline constexpr PathColon kPathColon = PathColon::kDriveOrStream;
#else
inline constexpr PathColon kPathColon = PathColon::kNameCharacter;
#endif

}  // namespace verstamp
