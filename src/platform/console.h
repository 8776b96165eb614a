#pragma once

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

}  // namespace verstamp
