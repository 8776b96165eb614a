#include "platform/win32/cleanup_win32.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace verstamp {
namespace {

struct Registry {
  // Steps under way (see CleanupLock), and whether an interrupt came: each
  // thread raises the count before it looks at the flag, and the handler
  // sets the flag before it looks at the count, so one of them always sees
  // the other.
  std::atomic<int> steps{0};
  std::atomic<bool> interrupted{false};
  std::mutex lock;  // over the lists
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
  registry.interrupted = true;
  while (registry.steps.load() != 0) Sleep(1);
  registry.lock.lock();  // held until the end
  for (const HANDLE job : registry.jobs) TerminateJobObject(job, status);
  for (const std::wstring& file : registry.files) DeleteFileW(file.c_str());
  ExitProcess(status);
}

}  // namespace

void StartInterruptCleanup() {
  TheRegistry();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

CleanupLock::CleanupLock() {
  Registry& registry = TheRegistry();
  ++registry.steps;
  if (!registry.interrupted) return;
  --registry.steps;
  // The run is ending: this step must not begin.
  for (;;) Sleep(INFINITE);
}

CleanupLock::~CleanupLock() { --TheRegistry().steps; }

void RegisterTemporaryFile(const std::wstring& path) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  registry.files.push_back(path);
}

void ForgetTemporaryFile(const std::wstring& path) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  auto& files = registry.files;
  const auto found = std::find(files.begin(), files.end(), path);
  if (found != files.end()) files.erase(found);
}

void RegisterJob(HANDLE job) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  registry.jobs.push_back(job);
}

void ForgetJob(HANDLE job) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  auto& jobs = registry.jobs;
  const auto found = std::find(jobs.begin(), jobs.end(), job);
  if (found != jobs.end()) jobs.erase(found);
}

}  // namespace verstamp
