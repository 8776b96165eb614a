#include "header/existing_header.h"

#include <string>

#include "header/header_text.h"

namespace verstamp {

bool IsOwnVersionH(std::string_view bytes) {
  return bytes.empty() || bytes.starts_with(Utf16LeBytes(u"#define ver_str"));
}

bool IsOwnVersionMbH(std::string_view bytes) {
  return bytes.empty() || bytes.starts_with("#define mb_ver_str");
}

bool HoldsLongVersion(std::string_view version_h, TextView version) {
  const std::string line = Utf16LeBytes(LongVersionLine(version));
  if (version_h.starts_with(line)) return true;
  // Any later line: the one before it ends in CR LF, at an even offset.
  const std::string after_line_end = Utf16LeBytes(u"\r\n") + line;
  for (std::size_t at = version_h.find(after_line_end); at != std::string_view::npos;
       at = version_h.find(after_line_end, at + 1)) {
    if (at % 2 == 0) return true;
  }
  return false;
}

}  // namespace verstamp
