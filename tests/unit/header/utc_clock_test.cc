#include "header/utc_clock.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(UtcClockReading, DateOfTheMomentInUtc) {
  const struct {
    std::int64_t seconds;
    int year, month, day;
  } cases[] = {
      {0, 1970, 1, 1},           {1742472000, 2025, 3, 20},
      {1742515199, 2025, 3, 20},                            // 23:59:59
      {1742515200, 2025, 3, 21}, {951782400, 2000, 2, 29},  // leap day
      {4107542400, 2100, 3, 1},                             // 2100 is no leap year
      {-1, 1969, 12, 31},        {-86400, 1969, 12, 31},
      {-86401, 1969, 12, 30},    {253402300799, 9999, 12, 31},
      {-62135596800, 1, 1, 1},
  };
  for (const auto& c : cases) {
    const ClockReading reading = UtcClockReading(c.seconds);
    EXPECT_EQ(reading.year, c.year) << c.seconds;
    EXPECT_EQ(reading.month, c.month) << c.seconds;
    EXPECT_EQ(reading.day, c.day) << c.seconds;
    EXPECT_EQ(reading.seconds, c.seconds);
  }
}

}  // namespace
}  // namespace verstamp
