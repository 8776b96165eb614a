#pragma once

namespace verstamp {

// Held while a step that an interrupt must see whole is done: creating a
// temporary file and registering it, renaming it and forgetting it, starting
// a child and registering it, reaping it and forgetting it (each platform's
// cleanup, posix/cleanup_posix.h and win32/cleanup_win32.h, lists what it
// registers). Any number of threads may hold one at once, so steps on many
// threads do not wait for each other; an interrupt waits until no step is
// under way, and a step that would begin after it never does.
//
// A guard over a count and a flag (CleanupRegistry), not a
// std::shared_mutex: whether a waiting exclusive lock keeps new shared ones
// out is left to the implementation (glibc's default prefers readers), so
// fifteen job threads beginning steps one after another could keep an
// interrupt waiting without end; here the interrupt waits only for the
// steps already under way. And the Windows console handler, which runs on a
// thread of the system's, must not block on a lock a step may hold.
class CleanupStep {
 public:
  CleanupStep();
  ~CleanupStep();
  CleanupStep(const CleanupStep&) = delete;
  CleanupStep& operator=(const CleanupStep&) = delete;
};

}  // namespace verstamp
