#pragma once

#include <span>

#include "platform/native_string.h"

namespace verstamp {

// The whole program after the platform's entry point: `arguments` are the
// command line's, the program name first. Returns the exit status.
int RunVerstamp(std::span<const NativeString> arguments);

}  // namespace verstamp
