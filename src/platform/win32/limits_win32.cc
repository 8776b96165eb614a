#include <thread>

#include "platform/limits.h"

namespace verstamp {

std::size_t ProcessorCount() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

// A process may hold millions of handles; the walk's own bound is what
// matters.
std::size_t OpenFileLimit() { return 1 << 20; }

std::size_t ProcessLimit() { return 1 << 20; }

}  // namespace verstamp
