#include "platform/win32/cleanup_win32.h"

#include <string>

#include "platform/cleanup_registry.h"

namespace verstamp {
namespace {

using Registry = CleanupRegistry<std::wstring, HANDLE>;

// Never destroyed: the handler may still use it while the process exits.
Registry& TheRegistry() {
  static Registry* const kRegistry = new Registry;
  return *kRegistry;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  const UINT status = event == CTRL_C_EVENT ? 130 : 143;
  TheRegistry().Interrupt([status](const auto& files, const auto& jobs) {
    for (const HANDLE job : jobs) TerminateJobObject(job, status);
    for (const std::wstring& file : files) DeleteFileW(file.c_str());
  });
  ExitProcess(status);
}

}  // namespace

void StartInterruptCleanup() {
  TheRegistry();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

CleanupStep::CleanupStep() { TheRegistry().BeginStep(); }
CleanupStep::~CleanupStep() { TheRegistry().EndStep(); }

void RegisterTemporaryFile(const std::wstring& path) { TheRegistry().AddFile(path); }

void ForgetTemporaryFile(const std::wstring& path) { TheRegistry().RemoveFile(path); }

void RegisterJob(HANDLE job) { TheRegistry().AddChild(job); }

void ForgetJob(HANDLE job) { TheRegistry().RemoveChild(job); }

}  // namespace verstamp
