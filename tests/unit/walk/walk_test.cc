#include "walk/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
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
    for (unsigned long top = 0; top < 12; ++top) {
      const fs::path branch = root_ / Numbered("t", top);
      fs::path deep = branch;
      for (int level = 0; level < 6; ++level) {
        deep /= Numbered("d", random() % 1000);
        fs::create_directories(deep);
        for (unsigned long side = 0; side < 4; ++side)
          fs::create_directories(deep / Numbered("s", side));
        if (random() % 3 == 0) fs::create_directories(deep / ".git");
      }
      if (top % 2 == 0) fs::create_directories(branch / ".git");
    }
    // Deeper than any budget of descriptors below.
    fs::path deepest = root_ / "deepest";
    for (int level = 0; level < 24; ++level)
      deepest /= Numbered("l", static_cast<unsigned long>(level));
    fs::create_directories(deepest / ".git");
    fs::create_directories(root_ / ".git");
  }

  struct Run {
    std::vector<std::string> reported;  // in the order reported
    std::vector<std::string> stamped;   // in the order their stamps finished
  };

  // Walks the tree. Given the walk's order, the stamp of each repository at
  // an even place waits (for a while at most) until the next one has been
  // stamped, so with several jobs later ones finish first.
  Run Walk(const WalkSettings& settings, const std::vector<std::string>& order = {}) {
    Run run;
    std::mutex mutex;
    std::condition_variable stamped;
    WalkHandlers handlers;
    handlers.stamp = [&](const FoundRepository& repository) {
      EXPECT_TRUE(repository.directory->is_open());
      std::string path(repository.path.begin(), repository.path.end());
      std::unique_lock<std::mutex> lock(mutex);
      const auto place = std::find(order.begin(), order.end(), path);
      if (place != order.end() && (place - order.begin()) % 2 == 0 && place + 1 != order.end()) {
        const std::string& next = *(place + 1);
        stamped.wait_for(lock, std::chrono::seconds(2), [&] {
          return std::find(run.stamped.begin(), run.stamped.end(), next) != run.stamped.end();
        });
      }
      run.stamped.push_back(path);
      stamped.notify_all();
      return [&run, path] { run.reported.push_back(path); };
    };
    handlers.unwalked = [](const NativeString&, const NativeString&) {
      ADD_FAILURE() << "no descriptor left";
    };
    const NativeString root = root_.native();
    // A walk whose threads all wait for each other never ends: the test
    // ends instead of hanging, saying so.
    std::mutex done_mutex;
    std::condition_variable done_changed;
    bool done = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(done_mutex);
      if (!done_changed.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
        std::fprintf(stderr,
                     "the walk with %zu jobs, %zu threads, window %zu, %zu descriptors hangs\n",
                     settings.jobs, settings.threads, settings.window, settings.descriptors);
        std::abort();
      }
    });
    EXPECT_TRUE(WalkTree(root, settings, handlers).has_value());
    {
      const std::lock_guard<std::mutex> lock(done_mutex);
      done = true;
    }
    done_changed.notify_one();
    watchdog.join();
    return run;
  }

  fs::path root_;
};

TEST_F(TreeFixture, ReportsComeInTheSameOrderWhateverOrderStampsFinishIn) {
  MakeTree();
  // The walk on one thread is the oracle.
  const Run serial = Walk(WalkSettings{.include_root = true, .jobs = 1});
  ASSERT_GT(serial.reported.size(), 12u);
  EXPECT_EQ(serial.stamped, serial.reported);
  EXPECT_NE(
      std::find_if(serial.reported.begin(), serial.reported.end(),
                   [](const std::string& path) { return path.find("l23") != std::string::npos; }),
      serial.reported.end());
  // Innermost first, the root last.
  EXPECT_EQ(serial.reported.back(), root_.string());
  const struct {
    std::size_t jobs, threads, window, descriptors;
  } cases[] = {
      {1, 4, 2, 0},   // one job: stamped by the threads that find them
      {2, 1, 1, 0},   // every report waits for room
      {4, 1, 64, 0},  // one thread walks, the jobs stamp
      {8, 8, 4, 0},   // threads wait for room in later segments
      {8, 8, 64, 0},  // as verstamp runs on eight cores
      {8, 8, 64, 6},  // threads wait for descriptors; the deepest branch is walked all the same
      {8, 8, 2, 3},   // some wait for room, the others for descriptors
      {2, 2, 1, 1},   // both threads often wait at once, for room and for descriptors
      {1, 3, 1, 2},   // the same with reports ready when added, so no job's end wakes anyone
      {16, 16, 256, 0},
  };
  for (const auto& c : cases) {
    // Where reports may wait for room, a stamp waiting for a later one could
    // wait for a report that cannot be added yet.
    const bool side_by_side = c.jobs > 1 && c.window >= 64;
    // Not the root: it is stamped after the walk, alone.
    const std::vector<std::string> pairs(serial.reported.begin(), serial.reported.end() - 1);
    for (int round = 0; round < 2; ++round) {
      const Run run = Walk(WalkSettings{.include_root = true,
                                        .jobs = c.jobs,
                                        .threads = c.threads,
                                        .window = c.window,
                                        .descriptors = c.descriptors},
                           side_by_side ? pairs : std::vector<std::string>{});
      EXPECT_EQ(run.reported, serial.reported)
          << c.jobs << " jobs, " << c.threads << " threads, window " << c.window;
      if (side_by_side) {
        // The case is worth its time only if stamps did finish out of order.
        EXPECT_NE(run.stamped, serial.reported) << c.jobs << " jobs, " << c.threads << " threads";
      }
    }
  }
}

TEST_F(TreeFixture, TheRootIsStampedOnlyWhenAskedFor) {
  MakeTree();
  const std::vector<std::string> without =
      Walk(WalkSettings{.jobs = 4, .threads = 4, .window = 16}).reported;
  std::vector<std::string> with =
      Walk(WalkSettings{.include_root = true, .jobs = 4, .threads = 4, .window = 16}).reported;
  ASSERT_EQ(with.back(), root_.string());
  with.pop_back();
  EXPECT_EQ(with, without);
}

TEST_F(TreeFixture, ARootThatCannotBeListedIsReported) {
  WalkHandlers handlers;
  handlers.stamp = [](const FoundRepository&) -> WalkReport {
    ADD_FAILURE() << "nothing to stamp";
    return [] {};
  };
  handlers.unwalked = [](const NativeString&, const NativeString&) {
    ADD_FAILURE() << "nothing to report";
  };
  const NativeString missing = (root_ / "missing").native();
  const Result<WalkSummary> walked =
      WalkTree(missing, WalkSettings{.jobs = 4, .threads = 4, .window = 16}, handlers);
  ASSERT_FALSE(walked.has_value());
  EXPECT_FALSE(walked.error().reason.empty());
}

}  // namespace
}  // namespace verstamp
