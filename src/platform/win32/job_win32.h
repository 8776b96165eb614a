#pragma once

#include <windows.h>

#include "platform/win32/handle_win32.h"

namespace verstamp {

// A job that holds a child and whatever it starts, so that the time limit or
// an interrupt ends them all.
inline UniqueHandle NewJob() { return UniqueHandle(CreateJobObjectW(nullptr, nullptr)); }

// Puts a child that was started suspended into the job. When the job does
// not take it, the child is ended before it ran: outside its job, neither
// the time limit nor an interrupt would end what it starts, and waiting for
// it would have no bound.
inline bool AdmitToJob(HANDLE job, HANDLE suspended_process) {
  if (AssignProcessToJobObject(job, suspended_process)) return true;
  if (TerminateProcess(suspended_process, 1)) WaitForSingleObject(suspended_process, INFINITE);
  return false;
}

}  // namespace verstamp
