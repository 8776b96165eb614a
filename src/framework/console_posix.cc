#include <cerrno>

#include <unistd.h>

#include "framework/console.h"
#include "framework/utf8.h"

namespace verstamp {

NativeString ConsoleTextOf(TextView text) { return EncodeUtf8(text); }

void WriteToConsole(const NativeString& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to report a console that is gone
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace verstamp
