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

std::string OctalEscapes(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size() * 4);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    escaped.push_back('\\');
    escaped.push_back(static_cast<char>('0' + (value >> 6)));
    escaped.push_back(static_cast<char>('0' + ((value >> 3) & 7)));
    escaped.push_back(static_cast<char>('0' + (value & 7)));
  }
  return escaped;
}

}  // namespace verstamp
