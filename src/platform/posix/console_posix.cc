#include <unistd.h>

#include "platform/console.h"
#include "platform/posix/write_all_posix.h"
#include "util/utf8.h"

namespace verstamp {

NativeString ConsoleTextOf(TextView text) { return EncodeUtf8(text); }

void WriteToConsole(const NativeString& text) {
  // A console that is gone leaves nowhere to report it.
  WriteAll(STDOUT_FILENO, text);
}

}  // namespace verstamp
