#include "util/text.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(OctalEscapes, EveryByteAsThreeDigits) {
  const struct {
    std::string_view bytes;
    std::string_view escaped;
  } cases[] = {
      {"", ""},
      {"\x97\x5c", "\\227\\134"},  // Shift-JIS U+4E88, whose trail byte is '\'
      {std::string_view("\0", 1), "\\000"},
      {"\x01", "\\001"},  // three digits, so a following digit stays apart
      {"\xff", "\\377"},
      {"A", "\\101"},
  };
  for (const auto& c : cases) EXPECT_EQ(OctalEscapes(c.bytes), c.escaped) << c.escaped;
}

}  // namespace
}  // namespace verstamp
