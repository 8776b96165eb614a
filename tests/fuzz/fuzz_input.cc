#include "fuzz/fuzz_input.h"

#include <algorithm>

namespace verstamp::fuzz {

std::string_view InputBytes(const std::uint8_t* data, std::size_t size) {
  // libFuzzer passes a null pointer with an empty input.
  if (size == 0) return {};
  return {reinterpret_cast<const char*>(data), size};
}

StampInput SplitStampInput(std::string_view bytes) {
  const auto byte = [bytes](std::size_t at) -> std::uint32_t {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0U;
  };
  std::uint64_t seconds = 0;
  for (std::size_t at = 4; at < kClockBytes; ++at) seconds = (seconds << 8) | byte(at);
  StampInput input;
  input.clock.year = static_cast<int>(1 + (((byte(0) << 8) | byte(1)) % 9999));
  input.clock.month = static_cast<int>(1 + byte(2) % 12);
  input.clock.day = static_cast<int>(1 + byte(3) % 31);
  input.clock.seconds = static_cast<std::int64_t>(seconds);
  input.git_line = bytes.substr(std::min(bytes.size(), kClockBytes));
  return input;
}

}  // namespace verstamp::fuzz
