#include "git/version_line.h"

#include <algorithm>

#include "util/utf8.h"

namespace verstamp {
namespace {

// The rules every version text is held to, on the line as decoded.
Text CheckedLine(Text line) {
  line.resize(std::min(line.size(), line.find(u'\0')));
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

}  // namespace

Text VersionTextFromLine(std::string_view line_bytes) {
  return CheckedLine(DecodeUtf8(line_bytes));
}

Text VersionTextFromArgument(std::basic_string_view<NativeChar> argument) {
  argument = argument.substr(0, argument.find(NativeChar('\n')));
#ifdef _WIN32
  // An argument on Windows is UTF-16 already.
  return CheckedLine(Text(argument.begin(), argument.end()));
#else
  return CheckedLine(DecodeUtf8(argument));
#endif
}

Text AbbreviatedHash(TextView full_hash) {
  return Text(full_hash.substr(0, kAbbreviatedHashLength));
}

}  // namespace verstamp
