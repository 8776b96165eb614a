#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cwctype>

#include "platform/directory.h"
#include "platform/process.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/job_win32.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kDescribe = {"describe", "--tags", "--long"};

TEST(RunProgram, BatchFileRunsThroughTheCommandInterpreter) {
  TempDir repo;
  repo.MakeDirectory(".git");
  const Directory where = OpenedRoot(repo.path());
  ASSERT_TRUE(where.is_open());
  repo.MakeDirectory("with space");
  repo.WriteFile("with space\\git.cmd", "@echo v9 %1 %2 %3\r\n");
  const Program batch{repo / "with space\\git.cmd", EnvironmentWithout({})};
  ChildRequest request;
  request.arguments = kDescribe;
  request.working_directory = &where;
  request.time_limit = std::chrono::milliseconds(30000);
  const ChildResult result = RunProgram(batch, request);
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

TEST(NewJob, ClosingItsLastHandleEndsWhatItHolds) {
  UniqueHandle job = NewJob();
  ASSERT_TRUE(job.valid());
  const UniqueHandle inside(StartSuspended().hProcess);
  ASSERT_TRUE(AdmitToJob(job.get(), inside.get()));
  // As when this process ends, however it ends: Windows closes the handle.
  job.Reset();
  EXPECT_EQ(WaitForSingleObject(inside.get(), 10000), WAIT_OBJECT_0);
  TerminateProcess(inside.get(), 1);  // when the test fails: none left behind
}

TEST(EnvironmentWithout, DropsNamesWhateverTheirCase) {
  const ScopedVariable git_dir("Git_Dir", L"C:\\elsewhere\\.git");
  const ScopedVariable kept("VERSTAMP_KEPT", L"yes");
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

TEST(FindOnSearchPath, QuotedEntriesAndTheOrderOfPathext) {
  TempDir dir;
  for (const char* name : {"second", "third"}) dir.MakeDirectory(name);
  dir.WriteFile("second\\git.bat", "@echo");
  dir.WriteFile("second\\git.exe", "program");
  dir.WriteFile("third\\git.exe", "program");
  // "\\relative" names a folder of whatever drive the process stands on: no
  // absolute entry either. An entry may stand in quotes.
  const ScopedVariable path("PATH", L"\\relative;\"" + (dir / "second") + L"\";" + (dir / "third"));
  {
    const ScopedVariable pathext("PATHEXT", L".JS;.BAT;.EXE");
    EXPECT_EQ(FindOnSearchPath("git"), dir / "second\\git.BAT");
  }
  const ScopedVariable pathext("PATHEXT", L".COM;.EXE");
  EXPECT_EQ(FindOnSearchPath("git"), dir / "second\\git.EXE");
}

}  // namespace
}  // namespace verstamp
