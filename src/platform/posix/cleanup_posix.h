#pragma once

#include <string>

#include <sys/types.h>

#include "platform/cleanup.h"

namespace verstamp {

// What an interrupted run undoes before it ends: the temporary files it is
// writing and the children it is running. Registration and the step it
// guards happen inside one CleanupStep, so an interrupt sees each file or child
// either not yet made or registered.

// Blocks SIGINT, SIGTERM and SIGHUP (unless SIGHUP is ignored, as under
// nohup) in this thread and every thread started after, and starts the thread
// that waits for them: it ends every registered child's process group,
// removes every registered file and ends the process with 128 plus the
// signal's number (130, 143, 129). False when that thread cannot be started
// (the user has no process left).
bool StartInterruptCleanup();

// Inside a CleanupStep.
void RegisterTemporaryFile(int directory_fd, const std::string& name);
void ForgetTemporaryFile(int directory_fd, const std::string& name);
void RegisterChild(pid_t process_group);
void ForgetChild(pid_t process_group);

}  // namespace verstamp
