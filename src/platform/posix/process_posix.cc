#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "platform/first_line.h"
#include "platform/posix/cleanup_posix.h"
#include "platform/posix/errors_posix.h"
#include "platform/posix/linux_posix.h"
#include "platform/process.h"

namespace verstamp {
namespace {

using Clock = std::chrono::steady_clock;

bool IsExecutableFile(const NativeString& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string SearchPath() {
  // verstamp never changes its environment, so no setenv can race this.
  if (const char* path = std::getenv("PATH")) return path;  // NOLINT(concurrency-mt-unsafe)
  // The system's default, as the exec family uses it when PATH is unset.
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  std::string fallback(size, '\0');
  if (size > 0) {
    confstr(_CS_PATH, fallback.data(), size);
    fallback.resize(size - 1);
  }
  return fallback;
}

// Owns what posix_spawn needs, so every exit path releases it.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// One pipe the child writes and this process reads, bounded in what it keeps.
class OutputReader {
 public:
  virtual ~OutputReader() = default;
  virtual void Take(std::string_view chunk) = 0;
};

class FirstLineOutput final : public OutputReader {
 public:
  void Take(std::string_view chunk) override { reader_.Take(chunk); }
  std::string Release() { return reader_.Release(); }

 private:
  FirstLineReader reader_;
};

class BoundedOutput final : public OutputReader {
 public:
  void Take(std::string_view chunk) override { KeepErrorOutput(text_, chunk); }
  std::string Release() { return std::move(text_); }

 private:
  std::string text_;
};

// Short of descriptors, or of processes (EAGAIN: the user's RLIMIT_NPROC).
bool IsExhaustion(int error) { return IsOutOfDescriptors(error) || error == EAGAIN; }

// A pipe from a child: only this process's end is non-blocking; the child
// writes to its end as to any other output.
struct Pipe {
  Descriptor ours;
  Descriptor childs;
};

Result<Pipe> MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return FailureOf(errno, IsExhaustion(errno));
  Pipe pipe{Descriptor(ends[0]), Descriptor(ends[1])};
  if (fcntl(pipe.ours.get(), F_SETFL, O_NONBLOCK) != 0) return FailureOf(errno, false);
  return pipe;
}

// Reads what is there now; false at the end of the pipe or on an error.
bool ReadAvailable(int fd, OutputReader& reader) {
  char buffer[16384];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      reader.Take(std::string_view(buffer, static_cast<std::size_t>(count)));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Whether the child has exited, learnt without reaping it.
enum class Exit { kRunning, kExited, kUnknown };
Exit ExitOf(pid_t pid) {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      return info.si_pid == 0 ? Exit::kRunning : Exit::kExited;
    }
    if (errno != EINTR) return Exit::kUnknown;
  }
}

// Whether the child has exited; then ends what it left in its process group
// and reaps it, recording its status. The group is ended while the exited
// child is not yet reaped, so its number cannot have been taken by another
// group; and inside a CleanupStep, so that an interrupt never signals a
// group whose number was freed by the reaping.
bool Reaped(pid_t pid, int& status) {
  const CleanupStep step;
  const Exit exit = ExitOf(pid);
  if (exit == Exit::kRunning) return false;
  status = -1;
  if (exit == Exit::kExited) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ForgetChild(pid);
  return true;
}

struct Watched {
  int fd;
  OutputReader* reader;
  bool open = true;
};

// Waits for the child's exit (a pidfd where the kernel has them, else short
// polls), reading its pipes meanwhile. False when the time limit passed.
bool WaitForExit(pid_t pid, std::span<Watched> pipes, Clock::time_point deadline, int& status) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  Descriptor exit_signal(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
  Descriptor exit_signal;
#endif
  std::chrono::milliseconds idle_poll(1);
  for (;;) {
    if (Reaped(pid, status)) {
      // What is in the pipes now is what the child and the processes of its
      // group wrote; a process that left the group may keep them open, so
      // nothing more is awaited.
      for (Watched& pipe : pipes) {
        if (pipe.open) ReadAvailable(pipe.fd, *pipe.reader);
      }
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd waits[3];
    nfds_t count = 0;
    for (const Watched& pipe : pipes) {
      if (pipe.open) waits[count++] = pollfd{pipe.fd, POLLIN, 0};
    }
    const bool exit_known = exit_signal.get() >= 0;
    if (exit_known) waits[count++] = pollfd{exit_signal.get(), POLLIN, 0};
    std::chrono::milliseconds wait = left;
    if (!exit_known) {
      // Without a pidfd the exit is noticed by looking again, more and more
      // rarely while the child keeps running.
      wait = std::min(wait, idle_poll);
      idle_poll = std::min(idle_poll * 2, std::chrono::milliseconds(50));
    }
    if (count == 0) {
      usleep(static_cast<useconds_t>(wait.count() * 1000));
      continue;
    }
    if (poll(waits, count, static_cast<int>(wait.count())) < 0 && errno != EINTR) return false;
    for (Watched& pipe : pipes) {
      if (pipe.open) pipe.open = ReadAvailable(pipe.fd, *pipe.reader);
    }
  }
}

}  // namespace

std::optional<NativeString> FindOnSearchPath(std::string_view name) {
  const std::string search_path = SearchPath();
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(kPathListSeparator, start);
    if (end == std::string::npos) end = search_path.size();
    const std::string_view entry(search_path.data() + start, end - start);
    // An empty or relative entry means a directory relative to wherever the
    // process stands: never a place to take a program from.
    if (!entry.empty() && entry.front() == '/') {
      NativeString candidate = JoinPath(NativeString(entry), name);
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool RunsInCommandInterpreter(const NativeString& /*program*/) { return false; }

std::string ArgumentFromNative(const NativeString& text) { return text; }

std::vector<NativeString> EnvironmentWithout(std::span<const std::string_view> removed) {
  std::vector<NativeString> kept;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::string_view name = variable.substr(0, variable.find('='));
    if (std::find(removed.begin(), removed.end(), name) == removed.end()) {
      kept.emplace_back(variable);
    }
  }
  return kept;
}

ChildResult RunProgram(const Program& program, const ChildRequest& request) {
  ChildResult result;
  const Clock::time_point deadline = Clock::now() + request.time_limit;
  Result<Pipe> output_pipe = MakePipe();
  if (!output_pipe) {
    result.exhausted = IsExhausted(output_pipe);
    return result;
  }
  const bool capture_errors = request.error_output == ErrorOutput::kCapture;
  // Without capture there is no error pipe: both of its ends stay closed.
  Result<Pipe> error_pipe = capture_errors ? MakePipe() : Pipe{};
  if (!error_pipe) {
    result.exhausted = IsExhausted(error_pipe);
    return result;
  }

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(setup.actions(), output_pipe->childs.get(), STDOUT_FILENO);
  if (capture_errors) {
    posix_spawn_file_actions_adddup2(setup.actions(), error_pipe->childs.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The held directory itself, never its name looked up again.
  posix_spawn_file_actions_addfchdir_np(setup.actions(),
                                        request.working_directory->native_handle());
  // This process ignores SIGXFSZ and SIGPIPE and blocks SIGINT, SIGTERM and
  // SIGHUP; a child starts with SIGXFSZ and SIGPIPE at their defaults and
  // no signal blocked (a hang-up this process was started to ignore stays
  // ignored). A group of its own lets the time limit, an interrupt and its
  // own exit end what it started.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(setup.attributes(), &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(setup.attributes(), &none);
  posix_spawnattr_setpgroup(setup.attributes(), 0);
  posix_spawnattr_setflags(setup.attributes(),
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> argument_strings;
  argument_strings.reserve(request.arguments.size() + 1);
  argument_strings.push_back(program.path);
  for (const std::string_view argument : request.arguments) argument_strings.emplace_back(argument);
  std::vector<char*> argv;
  argv.reserve(argument_strings.size() + 1);
  for (std::string& argument : argument_strings) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(program.environment.size() + request.extra_environment.size() + 1);
  for (const NativeString& variable : program.environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  for (const NativeString& variable : request.extra_environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  {
    const CleanupStep step;
    // EAGAIN: the user has no process left (RLIMIT_NPROC); EMFILE: the
    // child, which starts with a copy of this process's descriptors, found
    // none left for /dev/null.
    const int error = posix_spawn(&pid, program.path.c_str(), setup.actions(), setup.attributes(),
                                  argv.data(), envp.data());
    if (error != 0) {
      result.exhausted = IsExhaustion(error);
      return result;
    }
    RegisterChild(pid);
  }
  output_pipe->childs.Reset();
  error_pipe->childs.Reset();

  FirstLineOutput output;
  BoundedOutput errors;
  Watched pipes[2] = {{output_pipe->ours.get(), &output},
                      {error_pipe->ours.get(), &errors, capture_errors}};
  int status = 0;
  const bool exited = WaitForExit(pid, pipes, deadline, status);
  if (!exited) {
    {
      // The child and every process it started; not yet reaped, so the
      // group's number is still its own.
      const CleanupStep step;
      kill(-pid, SIGKILL);
      ForgetChild(pid);
    }
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  result.first_line = output.Release();
  result.error_output = errors.Release();
  if (!exited) {
    result.status = ChildResult::Status::kTimedOut;
  } else if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.status = ChildResult::Status::kSucceeded;
  } else {
    result.status = ChildResult::Status::kFailed;
  }
  return result;
}

}  // namespace verstamp
