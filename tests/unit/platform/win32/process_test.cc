#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <thread>

#include "platform/directory.h"
#include "platform/process.h"
#include "platform/win32/environment_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/job_win32.h"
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
    Result<Directory> opening = OpenRootDirectory(repo_.path());
    ASSERT_TRUE(opening.has_value());
    directory_ = std::move(opening).value();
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

  TempDir repo_;
  Directory directory_;
};

TEST_F(RunProgramTest, FirstLineOfAProgramThatSucceeds) {
  repo_.WriteFile(L".git\\describe", "v1-0-gabc1234\r\nsecond line\n");
  const ChildResult result = Run(StandIn(), directory_);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "v1-0-gabc1234\r\n");
  EXPECT_EQ(result.error_output, "");
}

TEST_F(RunProgramTest, ExitStatusDecidesAndErrorOutputIsKeptWhenAskedFor) {
  repo_.WriteFile(L".git\\describe", "fatal: no tags\n");
  repo_.WriteFile(L".git\\describe.status", "128");
  repo_.WriteFile(L".git\\describe.err", "fatal: complaint\n");
  EXPECT_EQ(Run(StandIn(), directory_).status, ChildResult::Status::kFailed);
  const ChildResult captured = Run(StandIn(), directory_, ErrorOutput::kCapture);
  EXPECT_EQ(captured.status, ChildResult::Status::kFailed);
  EXPECT_EQ(captured.error_output, "fatal: complaint\n");
}

TEST_F(RunProgramTest, WhatCannotStart) {
  Program missing = StandIn();
  missing.path = repo_ / L"no-such-git.exe";
  EXPECT_EQ(Run(missing, directory_).status, ChildResult::Status::kNotStarted);
  repo_.WriteFile(L"not-a-program.exe", "text");
  missing.path = repo_ / L"not-a-program.exe";
  EXPECT_EQ(Run(missing, directory_).status, ChildResult::Status::kNotStarted);
}

TEST_F(RunProgramTest, TheTimeLimitEndsTheChild) {
  repo_.WriteFile(L".git\\describe", "v1-0-gabc1234\n");
  repo_.WriteFile(L".git\\describe.sleep", "60000");
  const ChildResult result =
      Run(StandIn(), directory_, ErrorOutput::kDiscard, std::chrono::milliseconds(500));
  EXPECT_EQ(result.status, ChildResult::Status::kTimedOut);
  EXPECT_EQ(result.first_line, "");
}

TEST_F(RunProgramTest, QuickChildrenBesideASlowOneAreNotHeldByIt) {
  // Started at the same moments from several threads, each child must hold
  // only its own pipe: a quick child's reader must not wait for the slow one.
  TempDir slow_repo;
  slow_repo.MakeDirectory(L".git");
  slow_repo.WriteFile(L".git\\describe", "slow\n");
  slow_repo.WriteFile(L".git\\describe.sleep", "8000");
  repo_.WriteFile(L".git\\describe", "quick\n");
  const Result<Directory> slow_directory = OpenRootDirectory(slow_repo.path());
  ASSERT_TRUE(slow_directory.has_value());
  std::atomic<bool> slow_done = false;
  std::atomic<int> quick_done_first = 0;
  std::thread slow([&] {
    EXPECT_EQ(Run(StandIn(), *slow_directory).first_line, "slow\n");
    slow_done = true;
  });
  std::vector<std::thread> quick;
  quick.reserve(4);
  for (int i = 0; i < 4; ++i) {
    quick.emplace_back([&] {
      for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Run(StandIn(), directory_).first_line, "quick\n");
        if (!slow_done) ++quick_done_first;
      }
    });
  }
  for (std::thread& thread : quick) thread.join();
  slow.join();
  EXPECT_EQ(quick_done_first, 12);
}

TEST_F(RunProgramTest, BatchFileRunsThroughTheCommandInterpreter) {
  repo_.MakeDirectory(L"with space");
  repo_.WriteFile(L"with space\\git.cmd", "@echo v9 %1 %2 %3\r\n");
  const Program batch{repo_ / L"with space\\git.cmd", EnvironmentWithout({})};
  const ChildResult result = Run(batch, directory_);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "v9 describe --tags --long\r\n");
}

// This test program, started suspended: it never runs.
PROCESS_INFORMATION StartSuspended() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  EXPECT_TRUE(CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &startup, &started));
  CloseHandle(started.hThread);
  return started;
}

TEST(AdmitToJob, AChildTheJobDoesNotTakeIsEndedBeforeItRuns) {
  const UniqueHandle job = NewJob();
  ASSERT_TRUE(job.valid());
  HANDLE query_only = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), job.get(), GetCurrentProcess(), &query_only,
                              JOB_OBJECT_QUERY, FALSE, 0));
  const UniqueHandle refusing(query_only);

  const UniqueHandle outside(StartSuspended().hProcess);
  EXPECT_FALSE(AdmitToJob(refusing.get(), outside.get()));
  EXPECT_EQ(WaitForSingleObject(outside.get(), 0), WAIT_OBJECT_0);
  TerminateProcess(outside.get(), 1);  // when the test fails: none left behind

  const UniqueHandle inside(StartSuspended().hProcess);
  EXPECT_TRUE(AdmitToJob(job.get(), inside.get()));
  BOOL in_job = FALSE;
  EXPECT_TRUE(IsProcessInJob(inside.get(), job.get(), &in_job) && in_job);
  EXPECT_EQ(WaitForSingleObject(inside.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateJobObject(job.get(), 1);
  EXPECT_EQ(WaitForSingleObject(inside.get(), 10000), WAIT_OBJECT_0);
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
