#pragma once

#include <string>
#include <string_view>

#include "util/text.h"

namespace verstamp {

// Decodes UTF-8; every ill-formed subsequence becomes one U+FFFD, as the
// Unicode standard recommends, so that no input byte is silently dropped.
Text DecodeUtf8(std::string_view bytes);

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(TextView text);

}  // namespace verstamp
