#include "exclude/exclude_lines.h"

namespace verstamp {
namespace {

// Whether `line` stands in `text` as a line of its own. git drops a "\r"
// before the line end, so such a line names the same pattern.
bool HoldsLine(std::string_view text, std::string_view line) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view found = text.substr(start, end - start);
    if (found.ends_with('\r')) found.remove_suffix(1);
    if (found == line) return true;
    start = end + 1;
  }
  return false;
}

std::string_view LineEndOf(std::string_view text) {
  const std::size_t first_end = text.find('\n');
  if (first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r') {
    return "\r\n";
  }
  return "\n";
}

}  // namespace

std::string WithHiddenHeaders(std::string_view exclude_text) {
  std::string text(exclude_text);
  const std::string_view line_end = LineEndOf(exclude_text);
  for (const std::string_view line : kHiddenHeaderLines) {
    if (HoldsLine(text, line)) continue;
    if (!text.empty() && !text.ends_with('\n')) text.append(line_end);
    text.append(line).append(line_end);
  }
  return text;
}

}  // namespace verstamp
