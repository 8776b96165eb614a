#pragma once

#include "platform/native_string.h"
#include "util/result.h"

namespace verstamp {

// The two failures callers tell apart: the one that asking again will not
// mend, and the one that may pass once something held is given back (the
// walk and the jobs wait for that; see ReleaseWait).
enum class FailureKind {
  kRefused,    // missing, no access, not what was asked for, not a valid value
  kExhausted,  // no descriptor, handle or process left: one may be free later
};

// Why a call failed.
struct Failure {
  FailureKind kind = FailureKind::kRefused;
  // In the system's words (or verstamp's, where verstamp refuses); text to
  // be shown, in the platform's form. Empty where there are none.
  NativeString reason;

  friend bool operator==(const Failure&, const Failure&) = default;
};

// A value, or why there is none; Result<void> for a call with no value.
template <typename Value>
using Result = BasicResult<Value, Failure>;

// Whether a result failed only for want of a descriptor, handle or process.
template <typename Value>
bool IsExhausted(const Result<Value>& result) {
  return !result && result.error().kind == FailureKind::kExhausted;
}

}  // namespace verstamp
