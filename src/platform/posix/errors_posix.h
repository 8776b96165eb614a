#pragma once

#include <cerrno>
#include <system_error>

#include "platform/failure.h"

namespace verstamp {

// Whether a call failed only because no descriptor was left, to this process
// (EMFILE) or to the system (ENFILE): one may be free later.
inline bool IsOutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// The failure an errno value tells, in the system's words.
inline Failure FailureOf(int error, bool exhausted) {
  return Failure{exhausted ? FailureKind::kExhausted : FailureKind::kRefused,
                 std::generic_category().message(error)};
}
inline Failure FailureOf(int error) { return FailureOf(error, IsOutOfDescriptors(error)); }

}  // namespace verstamp
