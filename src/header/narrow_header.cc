#include "header/narrow_header.h"

#include "platform/code_page.h"

namespace verstamp {

void UseNarrowNames(NarrowText& header) {
  ReplaceAll<char>(header, "_T(", "");
  ReplaceAll<char>(header, ")", "");
  ReplaceAll<char>(header, "#define ", "#define mb_");
}

NarrowText ToNarrowHeader(TextView header) {
  NarrowText narrow = ToHeaderCodePage(header);
  UseNarrowNames(narrow);
  return narrow;
}

}  // namespace verstamp
