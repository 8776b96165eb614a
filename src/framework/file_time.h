#pragma once

#include <cstdint>

namespace verstamp {

// A file time, kept at the precision either platform offers (nanoseconds on
// POSIX, 100-nanosecond ticks on Windows) so that copying it is lossless.
struct FileTime {
  std::int64_t seconds = 0;  // since 1970-01-01 00:00 UTC, negative before
  std::int32_t nanoseconds = 0;

  friend bool operator==(const FileTime&, const FileTime&) = default;
};

}  // namespace verstamp
