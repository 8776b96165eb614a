#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_string.h"

namespace verstamp {

// The longest first line a caller gets, in bytes; whatever follows is read and
// dropped so that the child never blocks on a full pipe.
inline constexpr std::size_t kFirstLineByteLimit = 4096;

enum class ErrorOutput { kDiscard, kInherit };

struct ChildResult {
  enum class Status { kNotStarted, kFailed, kSucceeded };
  Status status = Status::kNotStarted;
  // The bytes of the first line of standard output, its line end included.
  std::string first_line;
};

struct Program {
  NativeString path;
  // The complete environment of the child, as "NAME=value" entries.
  std::vector<NativeString> environment;
};

// Looks `name` up on the search path, taking only absolute entries, so that
// neither the current directory nor the tree being stamped can supply it.
std::optional<NativeString> FindOnSearchPath(std::string_view name);

// This process's environment without the variables named in `removed`.
std::vector<NativeString> EnvironmentWithout(std::span<const std::string_view> removed);

// Starts the program directly (no command interpreter) with `arguments` and
// `working_directory`, reads the first line of its standard output and waits
// for it to end. Does not touch this process's own working directory, so
// several children may be run at once.
ChildResult RunProgram(const Program& program, std::span<const std::string_view> arguments,
                       const NativeString& working_directory, ErrorOutput error_output);

}  // namespace verstamp
