#include "walk/walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace verstamp {
namespace {

namespace fs = std::filesystem;

// A name and a number ("d17"); built by appending, which GCC 12 does not
// take for an overlapping copy.
std::string Numbered(const char* prefix, unsigned long number) {
  std::string name(prefix);
  name.append(std::to_string(number));
  return name;
}

// A tree of directories under the system's temporary folder, removed after.
class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / Numbered("verstamp-walk-", std::random_device{}());
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Repositories nested at several depths among plain directories, some
  // wide, some deep.
  void MakeTree() {
    std::mt19937 random(7);
    for (int top = 0; top < 12; ++top) {
      const fs::path branch = root_ / Numbered("t", top);
      fs::path deep = branch;
      for (int level = 0; level < 6; ++level) {
        deep /= Numbered("d", random() % 1000);
        fs::create_directories(deep);
        for (int side = 0; side < 4; ++side) fs::create_directories(deep / Numbered("s", side));
        if (random() % 3 == 0) fs::create_directories(deep / ".git");
      }
      if (top % 2 == 0) fs::create_directories(branch / ".git");
    }
    fs::create_directories(root_ / ".git");
  }

  std::vector<std::string> Walk(std::size_t threads, std::size_t window, bool include_root) {
    std::vector<std::string> found;
    WalkHandlers handlers;
    handlers.on_repository = [&](FoundRepository&& repository) {
      EXPECT_TRUE(repository.directory.is_open());
      found.emplace_back(repository.path.begin(), repository.path.end());
    };
    handlers.on_exhausted = [&](const NativeString&, const NativeString&) {
      ADD_FAILURE() << "no descriptor left";
    };
    const NativeString root = root_.native();
    EXPECT_FALSE(WalkTree(root, WalkSettings{include_root, threads, window}, handlers));
    return found;
  }

  fs::path root_;
};

TEST_F(TreeFixture, TheOrderIsTheSameHoweverManyReadAhead) {
  MakeTree();
  const std::vector<std::string> serial = Walk(0, 0, true);
  ASSERT_GT(serial.size(), 12u);
  // Innermost first, the root last.
  EXPECT_EQ(serial.back(), root_.string());
  const struct {
    std::size_t threads, window;
  } cases[] = {{1, 1}, {2, 3}, {8, 4}, {8, 64}, {16, 256}};
  for (const auto& c : cases) {
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(Walk(c.threads, c.window, true), serial)
          << c.threads << " threads, window " << c.window;
    }
  }
}

TEST_F(TreeFixture, TheRootIsHandedOnOnlyWhenAskedFor) {
  MakeTree();
  const std::vector<std::string> without = Walk(4, 16, false);
  std::vector<std::string> with = Walk(4, 16, true);
  ASSERT_EQ(with.back(), root_.string());
  with.pop_back();
  EXPECT_EQ(with, without);
}

TEST_F(TreeFixture, ARootThatCannotBeListedIsReported) {
  WalkHandlers handlers;
  handlers.on_repository = [](FoundRepository&&) { ADD_FAILURE() << "nothing to find"; };
  handlers.on_exhausted = [](const NativeString&, const NativeString&) {};
  const NativeString missing = (root_ / "missing").native();
  const std::optional<NativeString> failure =
      WalkTree(missing, WalkSettings{false, 4, 16}, handlers);
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
}

}  // namespace
}  // namespace verstamp
