#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/first_line.h"
#include "platform/process.h"

namespace verstamp {
namespace {

bool IsExecutableFile(const NativeString& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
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

std::string ReadFirstLineToEnd(int fd) {
  FirstLineReader reader;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    reader.Take(std::string_view(buffer, static_cast<std::size_t>(count)));
  }
  return reader.Release();
}

bool WaitForSuccess(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<NativeString> FindOnSearchPath(std::string_view name) {
  const std::string search_path = SearchPath();
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(':', start);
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

ChildResult RunProgram(const Program& program, std::span<const std::string_view> arguments,
                       const NativeString& working_directory, ErrorOutput error_output) {
  ChildResult result;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
  const int read_end = pipe_ends[0];
  const int write_end = pipe_ends[1];

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(setup.actions(), write_end, STDOUT_FILENO);
  if (error_output == ErrorOutput::kDiscard) {
    posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addchdir_np(setup.actions(), working_directory.c_str());
  // This process ignores SIGXFSZ; a child starts with every signal at default.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(setup.attributes(), &defaults);
  posix_spawnattr_setflags(setup.attributes(), POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argument_strings;
  argument_strings.reserve(arguments.size() + 1);
  argument_strings.push_back(program.path);
  for (const std::string_view argument : arguments) argument_strings.emplace_back(argument);
  std::vector<char*> argv;
  argv.reserve(argument_strings.size() + 1);
  for (std::string& argument : argument_strings) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(program.environment.size() + 1);
  for (const NativeString& variable : program.environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.path.c_str(), setup.actions(), setup.attributes(),
                                  argv.data(), envp.data());
  close(write_end);
  if (spawned != 0) {
    close(read_end);
    return result;
  }
  result.first_line = ReadFirstLineToEnd(read_end);
  close(read_end);
  result.status =
      WaitForSuccess(pid) ? ChildResult::Status::kSucceeded : ChildResult::Status::kFailed;
  return result;
}

}  // namespace verstamp
