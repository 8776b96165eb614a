#pragma once

#include <ostream>

#include "platform/file_time.h"

namespace verstamp {

// How GoogleTest shows a FileTime when a check fails, instead of the
// struct's bytes: its two fields, as a negative time's fraction still counts
// forwards.
inline void PrintTo(const FileTime& time, std::ostream* out) {
  *out << "{" << time.seconds << " s, " << time.nanoseconds << " ns}";
}

}  // namespace verstamp
