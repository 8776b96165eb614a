#pragma once

#include <optional>

#include "platform/native_string.h"

namespace verstamp {

// What a run that stamped nothing found of its root.
struct EmptyRun {
  NativeString root;  // as typed
  bool root_holds_git = false;
  // The working tree the root lies inside, when it holds no ".git" itself
  // and one was found above it.
  std::optional<NativeString> enclosing_work_tree;
};

// Why nothing was stamped, for standard error, without "verstamp: " and the
// line end: a new user's first run that finds nothing says what to type.
NativeString NothingStampedMessage(const EmptyRun& run);

}  // namespace verstamp
