#pragma once

#include <string_view>

#include "platform/native_string.h"
#include "util/text.h"

namespace verstamp {

// Version text in the console's form (UTF-8 on POSIX).
NativeString ConsoleTextOf(TextView text);

// Writes to standard output as it stands: no line end is added and none is
// translated, so "\r\n" reaches the console as those two bytes.
void WriteToConsole(const NativeString& text);

// The same for standard error, where verstamp's own complaints go.
void WriteToStandardError(const NativeString& text);

// A child's own error output, passed on to standard error as the bytes it
// wrote (on a Windows console, read as UTF-8).
void PassOnToStandardError(std::string_view bytes);

}  // namespace verstamp
