#include "platform/first_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace verstamp {
namespace {

std::string FirstLineOf(const std::vector<std::string>& chunks) {
  FirstLineReader reader;
  for (const std::string& chunk : chunks) reader.Take(chunk);
  return reader.Release();
}

TEST(FirstLineReader, KeepsTheFirstLineAcrossChunks) {
  EXPECT_EQ(FirstLineOf({"v1.2-5-g", "abc1234\r\nsecond\n"}), "v1.2-5-gabc1234\r\n");
  EXPECT_EQ(FirstLineOf({"one\n", "two\n"}), "one\n");
  EXPECT_EQ(FirstLineOf({"no end"}), "no end");
  EXPECT_EQ(FirstLineOf({}), "");
}

TEST(FirstLineReader, StopsAtTheByteLimit) {
  const std::string limit(kFirstLineByteLimit, 'x');
  EXPECT_EQ(FirstLineOf({limit.substr(0, 100), limit, "\n"}), limit);
  EXPECT_EQ(FirstLineOf({limit + "\n"}), limit);
}

}  // namespace
}  // namespace verstamp
