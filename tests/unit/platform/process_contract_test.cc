// What platform/process.h promises, checked on every platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/directory.h"
#include "platform/process.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kDescribe = {"describe", "--tags", "--long"};

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<Program> stand_in = StandInGit();
    if (!stand_in) GTEST_SKIP() << "STAND_IN_GIT names no stand-in git";
    stand_in_ = *stand_in;
    repo_.MakeDirectory(".git");
    directory_ = OpenedRoot(repo_.path());
    ASSERT_TRUE(directory_.is_open());
  }

  ChildResult Run(const Program& program, const Directory& where,
                  ErrorOutput error_output = ErrorOutput::kDiscard,
                  std::chrono::milliseconds time_limit = std::chrono::milliseconds(30000)) {
    ChildRequest request;
    request.arguments = kDescribe;
    request.working_directory = &where;
    request.error_output = error_output;
    request.time_limit = time_limit;
    return RunProgram(program, request);
  }

  Program stand_in_;
  TempDir repo_;
  Directory directory_;
};

TEST_F(RunProgramTest, FirstLineOfAProgramThatSucceeds) {
  repo_.WriteFile(".git/describe", "v1-0-gabc1234\r\nsecond line\n");
  const ChildResult result = Run(stand_in_, directory_);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "v1-0-gabc1234\r\n");
  EXPECT_EQ(result.error_output, "");
}

TEST_F(RunProgramTest, ExitStatusDecidesAndErrorOutputIsKeptWhenAskedFor) {
  repo_.WriteFile(".git/describe", "fatal: no tags\n");
  repo_.WriteFile(".git/describe.status", "128");
  repo_.WriteFile(".git/describe.err", "fatal: complaint\n");
  EXPECT_EQ(Run(stand_in_, directory_).status, ChildResult::Status::kFailed);
  const ChildResult captured = Run(stand_in_, directory_, ErrorOutput::kCapture);
  EXPECT_EQ(captured.status, ChildResult::Status::kFailed);
  EXPECT_EQ(captured.error_output, "fatal: complaint\n");
}

TEST_F(RunProgramTest, WhatCannotStart) {
  Program missing = stand_in_;
  missing.path = repo_ / "no-such-git.exe";
  EXPECT_EQ(Run(missing, directory_).status, ChildResult::Status::kNotStarted);
  repo_.WriteFile("not-a-program.exe", "text");
  missing.path = repo_ / "not-a-program.exe";
  EXPECT_EQ(Run(missing, directory_).status, ChildResult::Status::kNotStarted);
}

TEST_F(RunProgramTest, TheTimeLimitEndsTheChild) {
  repo_.WriteFile(".git/describe", "v1-0-gabc1234\n");
  repo_.WriteFile(".git/describe.sleep", "60000");
  const ChildResult result =
      Run(stand_in_, directory_, ErrorOutput::kDiscard, std::chrono::milliseconds(500));
  EXPECT_EQ(result.status, ChildResult::Status::kTimedOut);
  EXPECT_EQ(result.first_line, "");
}

TEST_F(RunProgramTest, QuickChildrenBesideASlowOneAreNotHeldByIt) {
  // Started at the same moments from several threads, each child must hold
  // only its own pipe: a quick child's reader must not wait for the slow one.
  TempDir slow_repo;
  slow_repo.MakeDirectory(".git");
  slow_repo.WriteFile(".git/describe", "slow\n");
  slow_repo.WriteFile(".git/describe.sleep", "8000");
  repo_.WriteFile(".git/describe", "quick\n");
  const Directory slow_directory = OpenedRoot(slow_repo.path());
  ASSERT_TRUE(slow_directory.is_open());
  std::atomic<bool> slow_done = false;
  std::atomic<int> quick_done_first = 0;
  std::thread slow([&] {
    EXPECT_EQ(Run(stand_in_, slow_directory).first_line, "slow\n");
    slow_done = true;
  });
  std::vector<std::thread> quick;
  quick.reserve(4);
  for (int i = 0; i < 4; ++i) {
    quick.emplace_back([&] {
      for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Run(stand_in_, directory_).first_line, "quick\n");
        if (!slow_done) ++quick_done_first;
      }
    });
  }
  for (std::thread& thread : quick) thread.join();
  slow.join();
  EXPECT_EQ(quick_done_first, 12);
}

TEST(EnvironmentWithout, DropsExactlyTheNamedVariables) {
  const ScopedVariable dropped("VERSTAMP_DROPPED", Native("1"));
  const ScopedVariable longer("VERSTAMP_DROPPED_NOT", Native("2"));
  const ScopedVariable kept("VERSTAMP_KEPT", Native("yes=no"));
  const std::array<std::string_view, 2> removed = {"VERSTAMP_DROPPED", "VERSTAMP_ABSENT"};
  const std::vector<NativeString> environment = EnvironmentWithout(removed);
  const auto has_entry_starting = [&](std::string_view prefix) {
    const NativeString native = Native(prefix);
    return std::any_of(environment.begin(), environment.end(), [&](const NativeString& entry) {
      return entry.compare(0, native.size(), native) == 0;
    });
  };
  EXPECT_FALSE(has_entry_starting("VERSTAMP_DROPPED="));
  EXPECT_TRUE(has_entry_starting("VERSTAMP_DROPPED_NOT=2"));
  EXPECT_TRUE(has_entry_starting("VERSTAMP_KEPT=yes=no"));
  // Nothing else is lost.
  EXPECT_EQ(EnvironmentWithout({}).size(), environment.size() + 1);
}

TEST(FindOnSearchPath, TakesTheFirstProgramInAnAbsoluteEntry) {
  TempDir dir;
  const std::string program = ProgramFileName("git");
  for (const char* name : {"relative", "first", "second", "third"}) dir.MakeDirectory(name);
  // Planted where the working directory would supply it.
  dir.WriteProgram(program);
  dir.WriteProgram("relative/" + program);
  dir.MakeDirectory("first/" + program);  // a directory is no program
  dir.WriteProgram("second/" + program);
  dir.WriteProgram("third/" + program);
  const ScopedWorkingDirectory inside(dir.path());
  // Windows takes the extension from PATHEXT, spelt as given there.
  const ScopedVariable extensions("PATHEXT", Native(".EXE"));
  const NativeString separator(1, kPathListSeparator);
  {
    const ScopedVariable path("PATH", Native("relative") + separator + Native(".") + separator +
                                          separator + (dir / "first") + separator +
                                          (dir / "second") + separator + (dir / "third"));
    EXPECT_EQ(FindOnSearchPath("git"), dir / ("second/" + program));
    EXPECT_EQ(FindOnSearchPath("nothing"), std::nullopt);
  }
  const ScopedVariable path("PATH", Native("relative") + separator + Native("."));
  EXPECT_EQ(FindOnSearchPath("git"), std::nullopt);
}

}  // namespace
}  // namespace verstamp
