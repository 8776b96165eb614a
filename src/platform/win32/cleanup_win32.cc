#include "platform/win32/cleanup_win32.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace verstamp {
namespace {

struct Registry {
  std::mutex lock;
  std::vector<std::wstring> files;
  std::vector<HANDLE> jobs;
};

// Never destroyed: the handler may still use it while the process exits.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  const UINT status = event == CTRL_C_EVENT ? 130 : 143;
  Registry& registry = TheRegistry();
  registry.lock.lock();  // held until the end: nothing new starts
  for (const HANDLE job : registry.jobs) TerminateJobObject(job, status);
  for (const std::wstring& file : registry.files) DeleteFileW(file.c_str());
  ExitProcess(status);
}

}  // namespace

void StartInterruptCleanup() {
  TheRegistry();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

CleanupLock::CleanupLock() { TheRegistry().lock.lock(); }
CleanupLock::~CleanupLock() { TheRegistry().lock.unlock(); }

void RegisterTemporaryFile(const std::wstring& path) { TheRegistry().files.push_back(path); }

void ForgetTemporaryFile(const std::wstring& path) {
  auto& files = TheRegistry().files;
  const auto found = std::find(files.begin(), files.end(), path);
  if (found != files.end()) files.erase(found);
}

void RegisterJob(HANDLE job) { TheRegistry().jobs.push_back(job); }

void ForgetJob(HANDLE job) {
  auto& jobs = TheRegistry().jobs;
  const auto found = std::find(jobs.begin(), jobs.end(), job);
  if (found != jobs.end()) jobs.erase(found);
}

}  // namespace verstamp
