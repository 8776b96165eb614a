#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace verstamp {

// Adds up to `count` threads running `body` to `threads` and stops at the
// first one the system refuses, which std::thread reports by throwing (for
// want of memory, or on Linux of a process: RLIMIT_NPROC counts every thread
// of the user). Returns whether all of them started.
template <typename Body>
bool StartThreads(std::vector<std::thread>& threads, std::size_t count, const Body& body) {
  threads.reserve(threads.size() + count);
  for (std::size_t started = 0; started < count; ++started) {
    try {
      threads.emplace_back(body);
    } catch (const std::system_error&) {
      return false;
    }
  }
  return true;
}

// Whether one more thread, or a process where the system counts them
// together, can start now: one is started and ended at once.
inline bool CanStartThread() {
  try {
    std::thread([] {}).join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace verstamp
