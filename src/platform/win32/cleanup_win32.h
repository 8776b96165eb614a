#pragma once

#include <windows.h>

#include <string>

#include "platform/cleanup.h"

namespace verstamp {

// What an interrupted run undoes before it ends: the temporary files it is
// writing and the job objects of the children it is running. Registration
// and the step it guards happen inside one CleanupStep, so an interrupt sees
// each file or child either not yet made or registered.

// Installs the console control handler: on Ctrl+C (status 130), Ctrl+Break
// or the console closing (143) it ends every registered job, removes every
// registered file and ends the process.
void StartInterruptCleanup();

// Inside a CleanupStep.
void RegisterTemporaryFile(const std::wstring& path);
void ForgetTemporaryFile(const std::wstring& path);
void RegisterJob(HANDLE job);
void ForgetJob(HANDLE job);

}  // namespace verstamp
