#pragma once

#include <optional>

#include "platform/native_string.h"
#include "platform/shell_word.h"

namespace verstamp {

// What a run that stamped nothing found of its root.
struct EmptyRun {
  NativeString root;  // as typed
  bool root_holds_git = false;
  // The working tree the root lies inside, when it holds no ".git" itself
  // and one was found above it.
  std::optional<NativeString> enclosing_work_tree;
  // The shell the command the message gives is typed into.
  ShellStyle shell = kNativeShellStyle;
};

// Why nothing was stamped, for standard error, without "verstamp: " and the
// line end: a new user's first run that finds nothing says what to type,
// quoted so that it works when pasted.
NativeString NothingStampedMessage(const EmptyRun& run);

}  // namespace verstamp
