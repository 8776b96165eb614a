#pragma once

#include <cstdint>
#include <string>

namespace verstamp {

// Why git gave no answer to one of the queries beyond the version (HEAD's
// full hash, its commit time): a template that needs the answer says this
// and is not written, rather than holding an empty value.
struct GitQueryFailure {
  enum class Kind {
    kNotStarted,  // git could not be started (no descriptor or process left)
    kTimedOut,    // it was ended at the time limit
    kFailed,      // it exited with a status other than 0
    kUnreadable,  // it succeeded, and what it printed is not the answer
  };
  Kind kind = Kind::kFailed;
  // The command as a message names it: "git rev-parse HEAD".
  std::string command;
  // For kTimedOut: the time limit it was ended at, in whole seconds.
  std::int64_t time_limit_seconds = 0;

  friend bool operator==(const GitQueryFailure&, const GitQueryFailure&) = default;
};

}  // namespace verstamp
