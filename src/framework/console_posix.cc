#include <unistd.h>

#include "framework/console.h"
#include "framework/utf8.h"
#include "framework/write_all_posix.h"

namespace verstamp {

NativeString ConsoleTextOf(TextView text) { return EncodeUtf8(text); }

void WriteToConsole(const NativeString& text) {
  // A console that is gone leaves nowhere to report it.
  WriteAll(STDOUT_FILENO, text);
}

}  // namespace verstamp
