#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/win32/cleanup_win32.h"
#include "platform/win32/temporary_file_win32.h"
#include "platform/win32/write_all_win32.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

class Win32FileTest : public HeldTempDirTest {
 protected:
  WriteOutcome Write(std::string_view name, std::string_view bytes) {
    return WriteReplacement(directory_, Native(name), bytes,
                            InspectFile(directory_, Native(name), 64), std::nullopt);
  }

  std::vector<std::wstring> Names() const { return dir_.Names(); }
};

TEST_F(Win32FileTest, InspectionRefusesAReadOnlyFile) {
  dir_.WriteFile("read-only.h", "kept");
  SetFileAttributesW((dir_ / "read-only.h").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(InspectFile(directory_, L"read-only.h", 4).kind, ExistingFile::Kind::kRefused);
}

TEST_F(Win32FileTest, ATemporaryItsWriterHoldsOpenStays) {
  // Held as a writer holds its temporary file: sharing deletion only. Its
  // number is no process's, as a writer's of another machine is not.
  const std::wstring name = L"version.h.verstamp-" + std::to_wstring(kNoProcess) + L".tmp";
  const HANDLE writer = CreateFileW(
      (dir_ / ("version.h.verstamp-" + std::to_string(kNoProcess) + ".tmp")).c_str(), GENERIC_WRITE,
      FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RemoveLeftoverTemporaries(directory_, {name}), 0u);
  CloseHandle(writer);
  EXPECT_EQ(dir_.Names(), std::vector<std::wstring>{name});
  EXPECT_EQ(RemoveLeftoverTemporaries(directory_, {name}), 1u);
  EXPECT_EQ(dir_.Names(), std::vector<std::wstring>{});
}

TEST_F(Win32FileTest, RefusesAFileHeldOpenByAnother) {
  dir_.WriteFile("busy.h", "kept");
  const HANDLE holder = CreateFileW((dir_ / "busy.h").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(InspectFile(directory_, L"busy.h", 4).kind, ExistingFile::Kind::kRefused);
  CloseHandle(holder);
  EXPECT_EQ(dir_.ReadFile("busy.h"), "kept");
}

// Held as an editor or a virus scanner holds a file it reads: others may
// read and write it, but not delete or rename over it.
HANDLE HoldWithoutDeleteSharing(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

TEST_F(Win32FileTest, AHeaderHeldWithoutDeleteSharingIsNotReplaced) {
  dir_.WriteFile("held.h", "kept");
  const HANDLE holder = HoldWithoutDeleteSharing(dir_ / "held.h");
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // It can be inspected, so the failure is the rename's.
  EXPECT_EQ(InspectFile(directory_, L"held.h", 4).kind, ExistingFile::Kind::kReadable);
  EXPECT_EQ(Write("held.h", "new"), WriteOutcome::kNotWritten);
  CloseHandle(holder);
  EXPECT_EQ(dir_.ReadFile("held.h"), "kept");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"held.h"});
}

TEST_F(Win32FileTest, AHoldThatEndsAtOnceIsWaitedFor) {
  dir_.WriteFile("scanned.h", "old");
  const HANDLE holder = HoldWithoutDeleteSharing(dir_ / "scanned.h");
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Let go shortly after the temporary file appears, when the first rename
  // over the header has failed.
  std::atomic<bool> done{false};
  std::thread scanner([&] {
    while (!done && Names().size() < 2) std::this_thread::yield();
    Sleep(5);
    CloseHandle(holder);
  });
  const WriteOutcome outcome = Write("scanned.h", "new");
  done = true;
  scanner.join();
  EXPECT_EQ(outcome, WriteOutcome::kWritten);
  EXPECT_EQ(dir_.ReadFile("scanned.h"), "new");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"scanned.h"});
}

TEST_F(Win32FileTest, TheTemporaryFileCanBeRemovedWhileItIsWritten) {
  std::wstring temporary;
  UniqueHandle file = CreateTemporaryFile(dir_ / "version.h", FILE_ATTRIBUTE_NORMAL, temporary);
  ASSERT_TRUE(file.valid());
  // As the interrupt handler removes it while another thread writes it.
  EXPECT_TRUE(DeleteFileW(temporary.c_str())) << GetLastError();
  EXPECT_TRUE(WriteAll(file.get(), "partial"));
  file.Close();
  {
    const CleanupStep step;
    ForgetTemporaryFile(temporary);
  }
  EXPECT_EQ(Names(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace verstamp
