#include "util/epoch_seconds.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(ParseEpochSeconds, DecimalIntegersOnly) {
  const struct {
    const char* value;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"1742472000", 1742472000},
      {"0", 0},
      {"0001742472000", 1742472000},
      {"-1", -1},
      {"253402300799", 253402300799},  // 9999-12-31 23:59:59
      {"-62135596800", -62135596800},  // 0001-01-01 00:00:00
      {"253402300800", std::nullopt},  // year 10000
      {"-62135596801", std::nullopt},  // before year 1
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"1e9", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseEpochSeconds(c.value), c.seconds) << "'" << c.value << "'";
  }
}

}  // namespace
}  // namespace verstamp
