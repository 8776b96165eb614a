#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/cleanup_posix.h"
#include "platform/startup.h"

namespace verstamp {
namespace {

// A closed standard descriptor would be handed to the next file opened, and
// console output would then land in a header.
bool StandardDescriptorsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace

Result<void> StartPlatform() {
  if (!StandardDescriptorsOpen()) {
    return Failure{FailureKind::kRefused, NativeFromAscii("cannot open /dev/null")};
  }
  // A header write beyond the file size limit must fail and be reported, and
  // a console that went away must not stop the stamping: neither signal may
  // end the process. Children get the defaults back (see RunProgram).
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  if (!StartInterruptCleanup()) {
    return Failure{FailureKind::kExhausted, NativeFromAscii("cannot start a thread")};
  }
  tzset();
  return {};
}

}  // namespace verstamp
