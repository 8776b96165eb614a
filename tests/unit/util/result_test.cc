#include "util/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace verstamp {
namespace {

struct Refusal {
  int code = 0;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

using Count = BasicResult<int, Refusal>;

TEST(BasicResult, HoldsItsValueOrItsError) {
  const struct {
    const char* what;
    Count result;
    bool has_value;
    int value_or_code;
  } cases[] = {
      {"a value", Count(7), true, 7},
      {"a value that is zero", Count(0), true, 0},
      {"an error", Count(Refusal{2}), false, 2},
      {"an error of code zero", Count(Refusal{}), false, 0},
      {"made by default: a default value", Count(), true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.has_value(), c.has_value) << c.what;
    EXPECT_EQ(static_cast<bool>(c.result), c.has_value) << c.what;
    if (c.has_value) {
      EXPECT_EQ(c.result.value(), c.value_or_code) << c.what;
      EXPECT_EQ(*c.result, c.value_or_code) << c.what;
      EXPECT_THROW(static_cast<void>(c.result.error()), std::bad_variant_access) << c.what;
    } else {
      EXPECT_EQ(c.result.error(), Refusal{c.value_or_code}) << c.what;
      EXPECT_THROW(static_cast<void>(c.result.value()), std::bad_variant_access) << c.what;
    }
  }
}

TEST(BasicResult, EqualOnlyToTheSameValueOrTheSameError) {
  const struct {
    const char* what;
    Count left, right;
    bool equal;
  } cases[] = {
      {"same value", Count(3), Count(3), true},
      {"other value", Count(3), Count(4), false},
      {"same error", Count(Refusal{3}), Count(Refusal{3}), true},
      {"other error", Count(Refusal{3}), Count(Refusal{4}), false},
      // A value is never an error, whatever the numbers.
      {"value and error", Count(3), Count(Refusal{3}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal) << c.what;
    EXPECT_EQ(c.right == c.left, c.equal) << c.what;
  }
}

TEST(BasicResult, AMoveOnlyValueIsMovedInAndOut) {
  BasicResult<std::unique_ptr<std::string>, Refusal> held =
      std::make_unique<std::string>("directory");
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->get()->size(), 9u);
  const std::unique_ptr<std::string> taken = std::move(held).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, "directory");
}

TEST(BasicResult, WithoutAValueSucceedsOrHoldsItsError) {
  using Done = BasicResult<void, Refusal>;
  const struct {
    const char* what;
    Done result;
    bool has_value;
  } cases[] = {
      {"made by default: success", Done(), true},
      {"an error", Done(Refusal{5}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.has_value(), c.has_value) << c.what;
    EXPECT_EQ(static_cast<bool>(c.result), c.has_value) << c.what;
    EXPECT_EQ(c.result == Done(), c.has_value) << c.what;
  }
  EXPECT_EQ(Done(Refusal{5}).error(), Refusal{5});
  EXPECT_FALSE(Done(Refusal{5}) == Done(Refusal{6}));
  EXPECT_THROW(static_cast<void>(Done().error()), std::bad_optional_access);
}

}  // namespace
}  // namespace verstamp
