#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace verstamp {
namespace {

TEST(QuotedArgument, ReadsBackAsTheRuntimeSplitsTheLine) {
  const struct {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"--match=rc-*", "--match=rc-*"},
      {"--match=a\\b", "--match=a\\b"},  // backslashes before no quote stay single
      {"--exclude=a b", "\"--exclude=a b\""},
      {"--match=\t", "\"--match=\t\""},
      {"--match=", "--match="},
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},  // the backslash before a quote doubled, the quote escaped
      {"a b\\", "\"a b\\\\\""},      // a trailing backslash must not escape the closing quote
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedArgument<char>(c.argument), c.quoted) << c.argument;
  }
}

}  // namespace
}  // namespace verstamp
