#include "platform/file_time.h"

#include <gtest/gtest.h>

#include "file_time_printer.h"

namespace verstamp {
namespace {

TEST(FileTimeFromTicks, CountsFrom1601InHundredNanoseconds) {
  const struct {
    std::uint64_t ticks;
    FileTime time;
  } cases[] = {
      {116444736000000000, {0, 0}},
      {116444736000000001, {0, 100}},
      {116444736000000000 + 17424720000000000 + 1234567, {1742472000, 123456700}},
      // Before 1970 the seconds round down and the fraction stays positive.
      {116444735999999999, {-1, 999999900}},
      {0, {-11644473600, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileTimeFromTicks(c.ticks), c.time) << c.ticks;
    EXPECT_EQ(TicksFromFileTime(c.time), c.ticks) << c.ticks;
  }
}

TEST(TicksFromFileTime, DropsWhatIsBelowOneTick) {
  EXPECT_EQ(TicksFromFileTime({1742472000, 123456789}),
            116444736000000000 + 17424720000000000 + 1234567);
}

}  // namespace
}  // namespace verstamp
