#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace verstamp {

enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

// The directory that holds the one `path` names, by its names alone: `path`
// is absolute, as AbsolutePath gives it, and holds no "." or ".." names.
// Nothing for a root ("/", "C:\", "\\server\share"), which is held by none.
template <typename Char>
std::optional<std::basic_string<Char>> ParentPath(std::basic_string_view<Char> path,
                                                  PathStyle style) {
  const auto is_separator = [style](Char c) {
    return c == Char('/') || (style == PathStyle::kWindows && c == Char('\\'));
  };
  // The root's own part, which no parent is taken from.
  std::size_t root = 0;
  if (style == PathStyle::kPosix) {
    root = !path.empty() && is_separator(path[0]) ? 1 : 0;
  } else if (path.size() >= 2 && path[1] == Char(':')) {
    root = path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    // "\\server\share": both names belong to the root.
    std::size_t end = 2;
    for (int names = 0; names < 2; ++names) {
      while (end < path.size() && !is_separator(path[end])) ++end;
      if (names == 0 && end < path.size()) ++end;
    }
    root = end;
  }
  std::size_t end = path.size();
  while (end > root && is_separator(path[end - 1])) --end;
  if (end <= root) return std::nullopt;
  std::size_t last = end;
  while (last > root && !is_separator(path[last - 1])) --last;
  // `last` is just past the separator before the final name, or at the root.
  std::size_t parent_end = last;
  while (parent_end > root && is_separator(path[parent_end - 1])) --parent_end;
  if (parent_end < root) parent_end = root;
  if (parent_end == 0) return std::nullopt;
  return std::basic_string<Char>(path.substr(0, parent_end));
}

}  // namespace verstamp
