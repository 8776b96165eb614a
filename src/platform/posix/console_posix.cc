#include <unistd.h>

#include "platform/console.h"
#include "platform/posix/write_all_posix.h"
#include "util/utf8.h"

namespace verstamp {

NativeString ConsoleTextOf(TextView text) { return EncodeUtf8(text); }

// A console that is gone leaves nowhere to report it.
void WriteToConsole(const NativeString& text) { WriteAll(STDOUT_FILENO, text); }

void WriteToStandardError(const NativeString& text) { WriteAll(STDERR_FILENO, text); }

void PassOnToStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

}  // namespace verstamp
