#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/native_string.h"

namespace verstamp {

// The longest first line a caller gets, in bytes; whatever follows is read and
// dropped so that the child never blocks on a full pipe.
inline constexpr std::size_t kFirstLineByteLimit = 4096;

// The most of a child's error output that is kept to be shown.
inline constexpr std::size_t kErrorOutputByteLimit = 65536;

// Adds what a child wrote to its error output to what is kept of it, up to
// the limit; the rest is read and dropped.
inline void KeepErrorOutput(std::string& kept, std::string_view chunk) {
  if (kept.size() < kErrorOutputByteLimit) {
    kept.append(chunk.substr(0, kErrorOutputByteLimit - kept.size()));
  }
}

enum class ErrorOutput {
  kDiscard,
  kCapture,  // kept in ChildResult::error_output, to be shown with the result
};

struct ChildResult {
  enum class Status {
    kNotStarted,
    kFailed,    // it ran and did not exit with status 0
    kTimedOut,  // it was ended, with every process it started, at the time limit
    kSucceeded,
  };
  Status status = Status::kNotStarted;
  // The bytes of the first line of standard output, its line end included.
  std::string first_line;
  std::string error_output;
  // Not started for want of a descriptor or a process: one may be free once
  // another child of this process has ended.
  bool exhausted = false;
};

struct Program {
  NativeString path;
  // The complete environment of the child, as "NAME=value" entries.
  std::vector<NativeString> environment;
};

struct ChildRequest {
  // Each argument reaches the program as it is: bytes on POSIX; on Windows
  // UTF-8, turned into UTF-16 and quoted for the program's own reading of
  // its command line. A batch file's command interpreter would read them
  // anew, so only fixed words may go to one (SystemGit runs none).
  std::span<const std::string_view> arguments;
  const Directory* working_directory = nullptr;
  // "NAME=value" entries added to the program's environment for this run.
  std::vector<NativeString> extra_environment;
  ErrorOutput error_output = ErrorOutput::kDiscard;
  std::chrono::milliseconds time_limit{60'000};
};

// Looks `name` up on the search path, taking only absolute entries, so that
// neither the current directory nor the tree being stamped can supply it.
std::optional<NativeString> FindOnSearchPath(std::string_view name);

// Whether `program` runs inside a command interpreter (a Windows batch
// file), which looks for the commands it calls in its working directory
// before the search path.
bool RunsInCommandInterpreter(const NativeString& program);

// A text of the platform's own form (a value from the command line) as a
// ChildRequest argument: the bytes on POSIX, UTF-8 on Windows.
std::string ArgumentFromNative(const NativeString& text);

// This process's environment without the variables named in `removed`.
std::vector<NativeString> EnvironmentWithout(std::span<const std::string_view> removed);

// Starts the program directly (no command interpreter) in the held working
// directory, reads the first line of its standard output and waits for it to
// exit: for its exit, not for the end of its output, which a process it left
// behind may hold open. A child that has not exited within the time limit is
// ended together with the processes it started; on POSIX, so is what a child
// that exited left running in its process group. Does not touch this
// process's own working directory, so several children may run at once.
ChildResult RunProgram(const Program& program, const ChildRequest& request);

}  // namespace verstamp
