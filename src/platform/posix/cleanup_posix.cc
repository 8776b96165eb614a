#include "platform/posix/cleanup_posix.h"

#include <csignal>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/cleanup_registry.h"

namespace verstamp {
namespace {

using Registry = CleanupRegistry<std::pair<int, std::string>, pid_t>;

// Never destroyed: the interrupt thread may still use it while the process
// exits.
Registry& TheRegistry() {
  static Registry* const kRegistry = new Registry;
  return *kRegistry;
}

bool Ignored(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// A hang-up that whoever started this process chose to ignore (nohup) must
// not end it.
sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  if (!Ignored(SIGHUP)) sigaddset(&signals, SIGHUP);
  return signals;
}

[[noreturn]] void WaitForInterrupt(sigset_t signals) {
  int signal = 0;
  while (sigwait(&signals, &signal) != 0) {
  }
  TheRegistry().Interrupt([](const auto& files, const auto& children) {
    for (const pid_t group : children) kill(-group, SIGKILL);
    for (const auto& [directory_fd, name] : files) unlinkat(directory_fd, name.c_str(), 0);
  });
  _exit(128 + signal);
}

}  // namespace

bool StartInterruptCleanup() {
  const sigset_t signals = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  TheRegistry();
  try {
    std::thread(WaitForInterrupt, signals).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

CleanupStep::CleanupStep() { TheRegistry().BeginStep(); }
CleanupStep::~CleanupStep() { TheRegistry().EndStep(); }

void RegisterTemporaryFile(int directory_fd, const std::string& name) {
  TheRegistry().AddFile({directory_fd, name});
}

void ForgetTemporaryFile(int directory_fd, const std::string& name) {
  TheRegistry().RemoveFile({directory_fd, name});
}

void RegisterChild(pid_t process_group) { TheRegistry().AddChild(process_group); }

void ForgetChild(pid_t process_group) { TheRegistry().RemoveChild(process_group); }

}  // namespace verstamp
