#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/errors_posix.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

void Remove(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    // A test may have taken the permissions away.
    chmod(path.c_str(), 0700);
    if (DIR* stream = opendir(path.c_str())) {
      // Each stream is this thread's own, which glibc's readdir allows.
      while (const dirent* entry = readdir(stream)) {  // NOLINT(concurrency-mt-unsafe)
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") Remove(path + "/" + std::string(name));
      }
      closedir(stream);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

FileTime FromTimespec(const timespec& time) {
  return FileTime{static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

}  // namespace

NativeString Native(std::string_view utf8) { return NativeString(utf8); }

TempDir::TempDir() {
  // The tests run as one process; TMPDIR is read before any of them changes
  // the environment.
  const char* base = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe)
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/verstamp-unit-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (!path_.empty()) Remove(path_);
}

NativeString TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::MakeDirectory(std::string_view relative) const {
  mkdir((*this / relative).c_str(), 0755);
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
  std::ofstream(*this / relative, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::MakeReadOnly(std::string_view relative) const {
  chmod((*this / relative).c_str(), 0444);
}

std::uint64_t ThisProcess() { return static_cast<std::uint64_t>(getpid()); }

void TempDir::WriteProgram(std::string_view relative) const {
  WriteFile(relative, "#!/bin/sh\nexit 0\n");
  chmod((*this / relative).c_str(), 0755);
}

std::string TempDir::ReadFile(std::string_view relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<NativeString> TempDir::Names(std::string_view relative) const {
  std::vector<NativeString> names;
  if (DIR* stream = opendir(relative.empty() ? path_.c_str() : (*this / relative).c_str())) {
    while (const dirent* entry = readdir(stream)) {  // NOLINT(concurrency-mt-unsafe)
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(stream);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProgramFileName(std::string_view name) { return std::string(name); }

Result<FileTimes> TimesOf(const NativeString& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return FailureOf(errno);
  return FileTimes{FromTimespec(info.st_atim), FromTimespec(info.st_mtim)};
}

ScopedVariable::ScopedVariable(std::string_view name, const NativeString& value) : name_(name) {
  // The tests change the environment on their own thread, between the
  // platform calls that read it.
  if (const char* old = std::getenv(name_.c_str())) {  // NOLINT(concurrency-mt-unsafe)
    old_value_ = old;
  }
  setenv(name_.c_str(), value.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
}

ScopedVariable::~ScopedVariable() {
  if (old_value_) {
    setenv(name_.c_str(), old_value_->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  } else {
    unsetenv(name_.c_str());  // NOLINT(concurrency-mt-unsafe)
  }
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const NativeString& path) {
  char previous[PATH_MAX];
  if (getcwd(previous, sizeof previous) != nullptr) previous_ = previous;
  if (chdir(path.c_str()) != 0) previous_.clear();
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
}

std::optional<Program> StandInGit() {
  // A shell script kept beside this file, started as any program is.
  return Program{VERSTAMP_POSIX_STAND_IN_GIT, EnvironmentWithout({})};
}

}  // namespace verstamp
