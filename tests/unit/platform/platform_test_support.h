#pragma once

// What the tests of the platform layer need of the system around it, with a
// POSIX side (posix/platform_test_support_posix.cc) and a Win32 side
// (win32/platform_test_support_win32.cc), so that what a header of
// src/platform/ promises is tested once and run on both platforms. Names and
// relative paths are written in UTF-8 with '/' between names.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_time_printer.h"
#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "platform/process.h"

namespace verstamp {

// The platform's form of a name or path written in UTF-8.
NativeString Native(std::string_view utf8);

// A fresh directory under the system's temporary directory, removed with all
// it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const NativeString& path() const { return path_; }
  // The path of `relative` inside it, with the platform's separators.
  NativeString operator/(std::string_view relative) const;

  void MakeDirectory(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  // Marks a file read-only: no write permission for anyone on POSIX, the
  // read-only attribute on Windows.
  void MakeReadOnly(std::string_view relative) const;
  // A file the platform would start as a program: executable on POSIX; on
  // Windows `relative` should end in ".EXE".
  void WriteProgram(std::string_view relative) const;
  std::string ReadFile(std::string_view relative) const;
  // The names directly inside `relative` ("" for itself), sorted.
  std::vector<NativeString> Names(std::string_view relative = "") const;

 private:
  NativeString path_;
};

// This process's number, as the system gives it.
std::uint64_t ThisProcess();

// A number no process of the system has: beyond the largest Linux gives
// (2^22), and no multiple of four, as every Windows process number is.
inline constexpr std::uint64_t kNoProcess = 4194311;

// `path` opened as a walk's root. When it cannot be, a check fails with the
// path and the system's reason, and a closed Directory stands in.
Directory OpenedRoot(const NativeString& path);
// The subdirectory `name` of `parent`, opened as OpenedRoot opens a root.
Directory OpenedSubdirectory(const Directory& parent, std::string_view name);

// How `result` failed; nothing when it did not.
template <typename Value>
std::optional<FailureKind> FailureKindOf(const Result<Value>& result) {
  if (result) return std::nullopt;
  return result.error().kind;
}

// A test inside a fresh temporary directory, held open as a walk's root.
class HeldTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = OpenedRoot(dir_.path());
    ASSERT_TRUE(directory_.is_open());
  }

  TempDir dir_;
  Directory directory_;
};

// The file name of a program called `name` as a search finds it: `name` on
// POSIX, "name.EXE" on Windows (as the default PATHEXT spells it).
std::string ProgramFileName(std::string_view name);

struct FileTimes {
  FileTime accessed;
  FileTime modified;
};

// The times of what stands at `path`, a file or a directory, without
// following a link; refused, in the system's words, when there is nothing.
Result<FileTimes> TimesOf(const NativeString& path);

// Sets one of this process's environment variables for a test and puts back
// what was there before.
class ScopedVariable {
 public:
  ScopedVariable(std::string_view name, const NativeString& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<NativeString> old_value_;
};

// Makes `path` this process's working directory for a test.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const NativeString& path);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  NativeString previous_;
};

// The child program of the process tests, started with the arguments
// "describe ...": it answers from files in ".git" of its working directory,
// as tests/tools/stand_in_git does: "describe" is its output, "describe.status"
// its exit status (0 without it), "describe.err" its error output and
// "describe.sleep" the milliseconds it waits first. Nothing when the platform's
// stand-in is not there (Windows: STAND_IN_GIT names none).
std::optional<Program> StandInGit();

}  // namespace verstamp
