#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/limits.h"
#include "platform/posix/linux_posix.h"

namespace verstamp {

std::size_t ProcessorCount() {
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

std::size_t OpenFileLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t ProcessLimit() {
  struct rlimit limit {};
  // The kernel does not hold root (its capabilities) to the limit.
  if (geteuid() == 0 || getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return 1 << 20;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace verstamp
