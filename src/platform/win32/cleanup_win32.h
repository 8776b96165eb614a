#pragma once

#include <windows.h>

#include <string>

namespace verstamp {

// What an interrupted run undoes before it ends: the temporary files it is
// writing and the job objects of the children it is running. Registration
// and the step it guards happen under a CleanupLock, so an interrupt sees
// each file or child either not yet made or registered.

// Installs the console control handler: on Ctrl+C (status 130), Ctrl+Break
// or the console closing (143) it ends every registered job, removes every
// registered file and ends the process.
void StartInterruptCleanup();

// Held while a registered step is done. Any number of threads may hold one
// at once, so steps on many threads do not wait for each other; an interrupt
// waits until no step is under way, and a step that would begin after it
// never does.
class CleanupLock {
 public:
  CleanupLock();
  ~CleanupLock();
  CleanupLock(const CleanupLock&) = delete;
  CleanupLock& operator=(const CleanupLock&) = delete;
};

// Under a CleanupLock.
void RegisterTemporaryFile(const std::wstring& path);
void ForgetTemporaryFile(const std::wstring& path);
void RegisterJob(HANDLE job);
void ForgetJob(HANDLE job);

}  // namespace verstamp
