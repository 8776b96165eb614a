#include "header/existing_header.h"

#include <string>

#include "header/header_text.h"
#include "header/narrow_header.h"

namespace verstamp {
namespace {

// Whether `line` (its line end included) is one of the lines of `bytes`: at
// their start, or after another line's end at a character boundary of
// `unit_size` bytes.
bool HoldsLine(std::string_view bytes, std::string_view line, std::string_view line_end,
               std::size_t unit_size) {
  if (bytes.starts_with(line)) return true;
  const std::string after_line_end = std::string(line_end) + std::string(line);
  for (std::size_t at = bytes.find(after_line_end); at != std::string_view::npos;
       at = bytes.find(after_line_end, at + 1)) {
    if (at % unit_size == 0) return true;
  }
  return false;
}

}  // namespace

bool IsOwnVersionH(std::string_view bytes) {
  return bytes.empty() || bytes.starts_with(Utf16LeBytes(u"#define ver_str"));
}

bool IsOwnVersionMbH(std::string_view bytes) {
  return bytes.empty() || bytes.starts_with("#define mb_ver_str");
}

bool HoldsLongVersion(std::string_view version_h, TextView version) {
  return HoldsLine(version_h, Utf16LeBytes(LongVersionLine(version)), Utf16LeBytes(u"\r\n"), 2);
}

bool HoldsNarrowLongVersion(std::string_view version_mb_h, TextView version) {
  return HoldsLine(version_mb_h, ToNarrowHeader(LongVersionLine(version)), "\r\n", 1);
}

}  // namespace verstamp
