#include "git/version_line.h"

#include "util/utf8.h"

namespace verstamp {

Text VersionTextFromLine(std::string_view line_bytes) {
  Text line = DecodeUtf8(line_bytes.substr(0, line_bytes.find('\0')));
  if (line.size() > kVersionLineUnitLimit) {
    std::size_t keep = kVersionLineUnitLimit;
    // Never keep half of a surrogate pair.
    if (line[keep - 1] >= 0xD800 && line[keep - 1] <= 0xDBFF) --keep;
    line.resize(keep);
  }
  ReplaceAll<char16_t>(line, u"\n", u"");
  ReplaceAll<char16_t>(line, u"\r", u"");
  return line;
}

Text AbbreviatedHash(TextView full_hash) {
  return Text(full_hash.substr(0, kAbbreviatedHashLength));
}

}  // namespace verstamp
