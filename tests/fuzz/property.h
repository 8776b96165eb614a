#pragma once

#include <string>
#include <string_view>

#include "util/text.h"

namespace verstamp::fuzz {

// A fuzz target checks what must hold for every input; a property that fails
// is printed with what was compared and ends the process, so that libFuzzer
// keeps the input that broke it.
void Require(bool holds, std::string_view property);
void RequireEqual(TextView actual, TextView expected, std::string_view property);
void RequireEqual(std::string_view actual, std::string_view expected, std::string_view property);

// Printable forms for those messages: bytes outside ASCII as \xNN, UTF-16
// units outside ASCII as \uNNNN.
std::string Shown(std::string_view bytes);
std::string Shown(TextView text);

}  // namespace verstamp::fuzz
