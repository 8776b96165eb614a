#include "platform/posix/cleanup_posix.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace verstamp {
namespace {

struct Registry {
  // Steps under way (see CleanupLock), and whether an interrupt came: each
  // thread raises the count before it looks at the flag, and the interrupt
  // sets the flag before it looks at the count, so one of them always sees
  // the other.
  std::atomic<int> steps{0};
  std::atomic<bool> interrupted{false};
  std::mutex lock;  // over the lists
  std::vector<std::pair<int, std::string>> files;
  std::vector<pid_t> children;
};

// Never destroyed: the interrupt thread may still use it while the process
// exits.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

[[noreturn]] void WaitForInterrupt() {
  const sigset_t signals = InterruptSignals();
  int signal = 0;
  while (sigwait(&signals, &signal) != 0) {
  }
  Registry& registry = TheRegistry();
  registry.interrupted = true;
  while (registry.steps.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  registry.lock.lock();  // held until the end
  for (const pid_t group : registry.children) kill(-group, SIGKILL);
  for (const auto& [directory_fd, name] : registry.files) unlinkat(directory_fd, name.c_str(), 0);
  _exit(128 + signal);
}

}  // namespace

void StartInterruptCleanup() {
  const sigset_t signals = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  TheRegistry();
  std::thread(WaitForInterrupt).detach();
}

CleanupLock::CleanupLock() {
  Registry& registry = TheRegistry();
  ++registry.steps;
  if (!registry.interrupted) return;
  --registry.steps;
  // The run is ending: this step must not begin.
  for (;;) pause();
}

CleanupLock::~CleanupLock() { --TheRegistry().steps; }

void RegisterTemporaryFile(int directory_fd, const std::string& name) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  registry.files.emplace_back(directory_fd, name);
}

void ForgetTemporaryFile(int directory_fd, const std::string& name) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  auto& files = registry.files;
  const auto found = std::find(files.begin(), files.end(), std::make_pair(directory_fd, name));
  if (found != files.end()) files.erase(found);
}

void RegisterChild(pid_t process_group) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  registry.children.push_back(process_group);
}

void ForgetChild(pid_t process_group) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.lock);
  auto& children = registry.children;
  const auto found = std::find(children.begin(), children.end(), process_group);
  if (found != children.end()) children.erase(found);
}

}  // namespace verstamp
