#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/text.h"

namespace verstamp {

// The UTF-8 sequence that `bytes` (not empty) begins with: how many bytes it
// takes and, when it is well-formed, its code point. An ill-formed one takes
// its maximal subpart, at least one byte, as the Unicode standard defines it.
struct Utf8Sequence {
  bool well_formed = false;
  char32_t code_point = 0;
  std::size_t length = 1;
};
Utf8Sequence ReadUtf8Sequence(std::string_view bytes);

// Decodes UTF-8; every ill-formed subsequence becomes one U+FFFD, as the
// Unicode standard recommends, so that no input byte is silently dropped.
Text DecodeUtf8(std::string_view bytes);

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(TextView text);

}  // namespace verstamp
