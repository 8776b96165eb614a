#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cwctype>

#include "platform/process.h"
#include "platform/win32/environment_win32.h"
#include "temp_dir.h"

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kDescribe = {"describe", "--tags", "--long"};

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    had_ = GetEnvironmentVariableW(name, nullptr, 0) > 0;
    old_ = EnvironmentVariable(name);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

// The stand-in git built beside the tests; it answers from <dir>/.git.
Program StandIn() { return Program{EnvironmentVariable(L"STAND_IN_GIT"), EnvironmentWithout({})}; }

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (StandIn().path.empty()) GTEST_SKIP() << "STAND_IN_GIT names no stand-in git";
    repo_.MakeDirectory(L".git");
  }
  TempDir repo_;
};

TEST_F(RunProgramTest, FirstLineOfAProgramThatSucceeds) {
  repo_.WriteFile(L".git\\describe", "v1-0-gabc1234\r\nsecond line\n");
  const ChildResult result = RunProgram(StandIn(), kDescribe, repo_.path(), ErrorOutput::kDiscard);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "v1-0-gabc1234\r\n");
}

TEST_F(RunProgramTest, ExitStatusDecides) {
  repo_.WriteFile(L".git\\describe", "fatal: no tags\n");
  repo_.WriteFile(L".git\\describe.status", "128");
  EXPECT_EQ(RunProgram(StandIn(), kDescribe, repo_.path(), ErrorOutput::kDiscard).status,
            ChildResult::Status::kFailed);
}

TEST_F(RunProgramTest, WhatCannotStart) {
  Program missing = StandIn();
  missing.path = repo_ / L"no-such-git.exe";
  EXPECT_EQ(RunProgram(missing, kDescribe, repo_.path(), ErrorOutput::kDiscard).status,
            ChildResult::Status::kNotStarted);
  repo_.WriteFile(L"not-a-program.exe", "text");
  missing.path = repo_ / L"not-a-program.exe";
  EXPECT_EQ(RunProgram(missing, kDescribe, repo_.path(), ErrorOutput::kDiscard).status,
            ChildResult::Status::kNotStarted);
  EXPECT_EQ(RunProgram(StandIn(), kDescribe, repo_ / L"gone", ErrorOutput::kDiscard).status,
            ChildResult::Status::kNotStarted);
}

TEST_F(RunProgramTest, BatchFileRunsThroughTheCommandInterpreter) {
  repo_.MakeDirectory(L"with space");
  repo_.WriteFile(L"with space\\git.cmd", "@echo v9 %1 %2 %3\r\n");
  const Program batch{repo_ / L"with space\\git.cmd", EnvironmentWithout({})};
  const ChildResult result = RunProgram(batch, kDescribe, repo_.path(), ErrorOutput::kDiscard);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "v9 describe --tags --long\r\n");
}

TEST(EnvironmentWithout, DropsNamesWhateverTheirCase) {
  const ScopedVariable git_dir(L"Git_Dir", L"C:\\elsewhere\\.git");
  const ScopedVariable kept(L"VERSTAMP_KEPT", L"yes");
  const std::array<std::string_view, 1> removed = {"GIT_DIR"};
  const std::vector<NativeString> environment = EnvironmentWithout(removed);
  const auto has = [&](std::wstring_view prefix) {
    return std::any_of(environment.begin(), environment.end(), [&](const NativeString& entry) {
      return entry.size() >= prefix.size() &&
             std::equal(prefix.begin(), prefix.end(), entry.begin(),
                        [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
    });
  };
  EXPECT_FALSE(has(L"GIT_DIR="));
  EXPECT_TRUE(has(L"VERSTAMP_KEPT=yes"));
}

TEST(FindOnSearchPath, AbsoluteEntriesInOrderWithPathext) {
  TempDir dir;
  for (const wchar_t* name : {L"relative", L"first", L"second", L"third"}) dir.MakeDirectory(name);
  dir.WriteFile(L"relative\\git.exe", "planted");
  dir.MakeDirectory(L"first\\git.exe");  // a directory is no program
  dir.WriteFile(L"second\\git.bat", "@echo");
  dir.WriteFile(L"second\\git.exe", "program");
  dir.WriteFile(L"third\\git.exe", "program");
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(dir.path().c_str());
  {
    const ScopedVariable path(L"PATH", L"relative;.;;\\relative;\"" + (dir / L"first") + L"\";" +
                                           (dir / L"second") + L";" + (dir / L"third"));
    {
      const ScopedVariable pathext(L"PATHEXT", L".JS;.BAT;.EXE");
      EXPECT_EQ(FindOnSearchPath("git"), dir / L"second\\git.BAT");
    }
    {
      const ScopedVariable pathext(L"PATHEXT", L".COM;.EXE");
      EXPECT_EQ(FindOnSearchPath("git"), dir / L"second\\git.EXE");
    }
    const ScopedVariable pathext(L"PATHEXT", L".EXE");
    EXPECT_EQ(FindOnSearchPath("nothing"), std::nullopt);
  }
  {
    const ScopedVariable path(L"PATH", L"relative;.");
    EXPECT_EQ(FindOnSearchPath("git"), std::nullopt);
  }
  SetCurrentDirectoryW(previous);
}

}  // namespace
}  // namespace verstamp
