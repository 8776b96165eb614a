#include "fuzz/utf16_form.h"

namespace verstamp::fuzz {
namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool IsWellFormedUtf16(TextView text) { return WithLoneSurrogatesReplaced(text) == text; }

Text WithLoneSurrogatesReplaced(TextView text) {
  Text replaced(text);
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    if (IsHigh(replaced[i]) && i + 1 < replaced.size() && IsLow(replaced[i + 1])) {
      ++i;
    } else if (IsHigh(replaced[i]) || IsLow(replaced[i])) {
      replaced[i] = 0xFFFD;
    }
  }
  return replaced;
}

Text Utf16LeUnits(std::string_view bytes) {
  Text units;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                          (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return units;
}

}  // namespace verstamp::fuzz
