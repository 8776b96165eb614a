#pragma once

#include <windows.h>

#include "platform/win32/handle_win32.h"

namespace verstamp {

// A job that holds a child and whatever it starts, so that the time limit or
// an interrupt ends them all. It ends them too when its last handle closes:
// this process holds the only one, so however this process ends (End task,
// taskkill /F, TerminateProcess), Windows closes it and nothing the job holds
// outlives the run. No job without that limit: a git it could not end would
// go on holding its repository's folder.
inline UniqueHandle NewJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job.valid() && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                              sizeof limits)) {
    job.Reset();
  }
  return job;
}

// Puts a child that was started suspended into the job, unless it was
// created in it. When the job does not take it, the child is ended before it
// ran: outside its job, neither the time limit nor an interrupt would end
// what it starts, and waiting for it would have no bound.
inline bool AdmitToJob(HANDLE job, HANDLE suspended_process) {
  BOOL in_job = FALSE;
  if (IsProcessInJob(suspended_process, job, &in_job) && in_job) return true;
  if (AssignProcessToJobObject(job, suspended_process)) return true;
  if (TerminateProcess(suspended_process, 1)) WaitForSingleObject(suspended_process, INFINITE);
  return false;
}

}  // namespace verstamp
