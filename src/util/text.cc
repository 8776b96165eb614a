#include "util/text.h"

namespace verstamp {

Text TextFromAscii(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

std::string Utf16LeBytes(TextView text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace verstamp
