#pragma once

#include <cstdint>

namespace verstamp {

// A file time, kept at the precision either platform offers (nanoseconds on
// POSIX, 100-nanosecond ticks on Windows) so that copying it is lossless.
struct FileTime {
  std::int64_t seconds = 0;  // since 1970-01-01 00:00 UTC, negative before
  std::int32_t nanoseconds = 0;

  friend bool operator==(const FileTime&, const FileTime&) = default;
  // Earlier in time. (Not a defaulted <=>, which clang-tidy 14 reads as a
  // comparison with a literal 0 it would have be nullptr.)
  friend bool operator<(const FileTime& a, const FileTime& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
  }
};

// Windows counts 100-nanosecond ticks since 1601-01-01 00:00 UTC.
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;

constexpr FileTime FileTimeFromTicks(std::uint64_t ticks) {
  const std::int64_t since_1970 = static_cast<std::int64_t>(ticks) - kTicksFrom1601To1970;
  std::int64_t seconds = since_1970 / kTicksPerSecond;
  std::int64_t rest = since_1970 % kTicksPerSecond;
  if (rest < 0) {  // round towards the past, as time_t does
    --seconds;
    rest += kTicksPerSecond;
  }
  return FileTime{seconds, static_cast<std::int32_t>(rest * 100)};
}

// Nanoseconds below one tick are dropped.
constexpr std::uint64_t TicksFromFileTime(FileTime time) {
  return static_cast<std::uint64_t>(time.seconds * kTicksPerSecond + time.nanoseconds / 100 +
                                    kTicksFrom1601To1970);
}

}  // namespace verstamp
