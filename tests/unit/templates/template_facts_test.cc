#include "templates/template_facts.h"

#include <gtest/gtest.h>

#include <limits>

namespace verstamp {
namespace {

struct DescribeCase {
  const char16_t* describe;
  DescribeParts parts;
};

TEST(SplitDescribe, TakesTheCountAndHashFromTheEnd) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  const DescribeCase cases[] = {
      {u"v1.2-5-gabc1234", {true, u"v1.2", 5, u"abc1234"}},
      {u"v1.2-0-gabc1234-dirty", {true, u"v1.2", 0, u"abc1234"}},
      // A tag's own "-" and "-g" stay in it.
      {u"v1-gamma-5-gabc1234", {true, u"v1-gamma", 5, u"abc1234"}},
      {u"rc-8_22_0-2-30-gdeadbee", {true, u"rc-8_22_0-2", 30, u"deadbee"}},
      {u"v1\"x\\-3-gabc1234", {true, u"v1\"x\\", 3, u"abc1234"}},
      {u"v1-5-gabc123456789012", {true, u"v1", 5, u"abc123456789012"}},
      {u"v1-99999999999999999999999-gabc1234", {true, u"v1", kMost, u"abc1234"}},
      // The hash that stands in for an untagged repository.
      {u"abc1234", {false, u"", 0, u"abc1234"}},
      {u"abc1234-dirty", {false, u"", 0, u"abc1234"}},
      // Not the long form: no tag, the whole text is the hash.
      {u"v1-x-gabc1234", {false, u"", 0, u"v1-x-gabc1234"}},
      {u"-5-gabc1234", {false, u"", 0, u"-5-gabc1234"}},
      {u"v1-5-g", {false, u"", 0, u"v1-5-g"}},
      {u"v1-5-gxyz", {false, u"", 0, u"v1-5-gxyz"}},
      {u"5-gabc1234", {false, u"", 0, u"5-gabc1234"}},
      {u"-dirty", {false, u"", 0, u"-dirty"}},
  };
  for (const DescribeCase& c : cases) {
    EXPECT_EQ(SplitDescribe(c.describe), c.parts) << Text(c.describe).size();
  }
}

struct TagNumbersCase {
  const char16_t* tag;
  FieldNumber major;
  FieldNumber minor;
  FieldNumber patch;
};

TEST(TagNumbersOf, FirstThreeRunsOfDigitsHeldAt65535) {
  const TagNumbersCase cases[] = {
      {u"v1.2.3", {1, "1"}, {2, "2"}, {3, "3"}},
      {u"rc-8_22_0-2", {8, "8"}, {22, "22"}, {0, "0"}},
      {u"v1.2.3.4", {1, "1"}, {2, "2"}, {3, "3"}},
      {u"v2", {2, "2"}, {0, "0"}, {0, "0"}},
      {u"release", {0, "0"}, {0, "0"}, {0, "0"}},
      {u"", {0, "0"}, {0, "0"}, {0, "0"}},
      {u"v007.0010", {7, "7"}, {10, "10"}, {0, "0"}},
      {u"v65535.65536.70000", {65535, "65535"}, {65535, "65536"}, {65535, "70000"}},
      {u"2024.99999999999999999999999",
       {2024, "2024"},
       {65535, "99999999999999999999999"},
       {0, "0"}},
      // Only ASCII digits count; a tag's other characters part the runs.
      {u"v\u0661.\u00b2 3\"4", {3, "3"}, {4, "4"}, {0, "0"}},
  };
  for (const TagNumbersCase& c : cases) {
    const TagNumbers numbers = TagNumbersOf(c.tag);
    EXPECT_EQ(numbers.major, c.major) << Text(c.tag).size();
    EXPECT_EQ(numbers.minor, c.minor) << Text(c.tag).size();
    EXPECT_EQ(numbers.patch, c.patch) << Text(c.tag).size();
  }
}

TEST(FieldNumber, ClampedOnlyAbove65535) {
  EXPECT_FALSE(FieldNumberFromDigits("65535").clamped());
  EXPECT_FALSE(FieldNumberFromDigits("0").clamped());
  EXPECT_FALSE(FieldNumberFromDigits("").clamped());
  EXPECT_TRUE(FieldNumberFromDigits("65536").clamped());
  EXPECT_TRUE(FieldNumberFromDigits("100000").clamped());
  EXPECT_EQ(CommitsField(65536), (FieldNumber{65535, "65536"}));
  EXPECT_EQ(CommitsField(42), (FieldNumber{42, "42"}));
  EXPECT_EQ(CommitsField(std::numeric_limits<std::uint64_t>::max()),
            (FieldNumber{65535, "18446744073709551615"}));
}

TEST(ClampWarning, SaysTheNameTheNumberAndWhatWasWritten) {
  EXPECT_EQ(ClampWarning("VER_COMMITS", CommitsField(70000)),
            "VER_COMMITS is 70000, above 65535; 65535 written");
}

}  // namespace
}  // namespace verstamp
