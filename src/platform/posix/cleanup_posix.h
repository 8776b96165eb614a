#pragma once

#include <string>

#include <sys/types.h>

namespace verstamp {

// What an interrupted run undoes before it ends: the temporary files it is
// writing and the children it is running. Registration and the step it
// guards happen under a CleanupLock, so an interrupt sees each file or child
// either not yet made or registered.

// Blocks SIGINT, SIGTERM and SIGHUP (unless SIGHUP is ignored, as under
// nohup) in this thread and every thread started after, and starts the thread
// that waits for them: it ends every registered child's process group,
// removes every registered file and ends the process with 128 plus the
// signal's number (130, 143, 129). False when that thread cannot be started
// (the user has no process left).
bool StartInterruptCleanup();

// Held while a registered step is done: creating a temporary file and
// registering it, renaming it and forgetting it, starting a child and
// registering it, reaping it and forgetting it. Any number of threads may
// hold one at once, so steps on many threads do not wait for each other; an
// interrupt waits until no step is under way, and a step that would begin
// after it never does.
class CleanupLock {
 public:
  CleanupLock();
  ~CleanupLock();
  CleanupLock(const CleanupLock&) = delete;
  CleanupLock& operator=(const CleanupLock&) = delete;
};

// Under a CleanupLock.
void RegisterTemporaryFile(int directory_fd, const std::string& name);
void ForgetTemporaryFile(int directory_fd, const std::string& name);
void RegisterChild(pid_t process_group);
void ForgetChild(pid_t process_group);

}  // namespace verstamp
