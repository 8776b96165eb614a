#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/win32/cleanup_win32.h"
#include "platform/win32/temporary_file_win32.h"
#include "platform/win32/write_all_win32.h"
#include "temp_dir.h"

namespace verstamp {
namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<Directory> opening = OpenRootDirectory(dir_.path());
    ASSERT_TRUE(opening.has_value());
    directory_ = std::move(opening).value();
  }

  WriteOutcome Write(const wchar_t* name, std::string_view bytes,
                     std::optional<FileTime> times = std::nullopt) {
    return WriteReplacement(directory_, name, bytes, InspectFile(directory_, name, 64), times);
  }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((dir_ / L"*").c_str(), &found);
    do {
      if (std::wstring_view(found.cFileName) != L"." && std::wstring_view(found.cFileName) != L"..")
        names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  Directory directory_;
};

TEST_F(FileTest, CreatesAndReplacesWholly) {
  EXPECT_EQ(Write(L"new.h", "fresh"), WriteOutcome::kWritten);
  EXPECT_EQ(dir_.ReadFile(L"new.h"), "fresh");
  dir_.WriteFile(L"old.h", std::string(10000, 'o'));
  EXPECT_EQ(Write(L"old.h", "short"), WriteOutcome::kWritten);
  EXPECT_EQ(dir_.ReadFile(L"old.h"), "short");
  // No temporary file stays beside them.
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"new.h", L"old.h"}));
}

TEST_F(FileTest, InspectionReadsTheHeadAndRefusesWhatIsNoWritableFile) {
  dir_.WriteFile(L"plain.h", "0123456789");
  const ExistingFile plain = InspectFile(directory_, L"plain.h", 4);
  EXPECT_EQ(plain.kind, ExistingFile::Kind::kReadable);
  EXPECT_EQ(plain.head, "0123");
  EXPECT_EQ(InspectFile(directory_, L"missing.h", 4).kind, ExistingFile::Kind::kMissing);
  dir_.WriteFile(L"read-only.h", "kept");
  SetFileAttributesW((dir_ / L"read-only.h").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(InspectFile(directory_, L"read-only.h", 4).kind, ExistingFile::Kind::kRefused);
  dir_.MakeDirectory(L"directory.h");
  EXPECT_EQ(InspectFile(directory_, L"directory.h", 4).kind, ExistingFile::Kind::kRefused);
}

TEST_F(FileTest, RefusesAFileHeldOpenByAnother) {
  dir_.WriteFile(L"busy.h", "kept");
  const HANDLE holder = CreateFileW((dir_ / L"busy.h").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(InspectFile(directory_, L"busy.h", 4).kind, ExistingFile::Kind::kRefused);
  CloseHandle(holder);
  EXPECT_EQ(dir_.ReadFile(L"busy.h"), "kept");
}

// Held as an editor or a virus scanner holds a file it reads: others may
// read and write it, but not delete or rename over it.
HANDLE HoldWithoutDeleteSharing(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

TEST_F(FileTest, AHeaderHeldWithoutDeleteSharingIsNotReplaced) {
  dir_.WriteFile(L"held.h", "kept");
  const HANDLE holder = HoldWithoutDeleteSharing(dir_ / L"held.h");
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // It can be inspected, so the failure is the rename's.
  EXPECT_EQ(InspectFile(directory_, L"held.h", 4).kind, ExistingFile::Kind::kReadable);
  EXPECT_EQ(Write(L"held.h", "new"), WriteOutcome::kNotWritten);
  CloseHandle(holder);
  EXPECT_EQ(dir_.ReadFile(L"held.h"), "kept");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"held.h"});
}

TEST_F(FileTest, AHoldThatEndsAtOnceIsWaitedFor) {
  dir_.WriteFile(L"scanned.h", "old");
  const HANDLE holder = HoldWithoutDeleteSharing(dir_ / L"scanned.h");
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Let go shortly after the temporary file appears, when the first rename
  // over the header has failed.
  std::atomic<bool> done{false};
  std::thread scanner([&] {
    while (!done && Names().size() < 2) std::this_thread::yield();
    Sleep(5);
    CloseHandle(holder);
  });
  const WriteOutcome outcome = Write(L"scanned.h", "new");
  done = true;
  scanner.join();
  EXPECT_EQ(outcome, WriteOutcome::kWritten);
  EXPECT_EQ(dir_.ReadFile(L"scanned.h"), "new");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"scanned.h"});
}

TEST_F(FileTest, TheTemporaryFileCanBeRemovedWhileItIsWritten) {
  std::wstring temporary;
  UniqueHandle file = CreateTemporaryFile(dir_ / L"version.h", FILE_ATTRIBUTE_NORMAL, temporary);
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

TEST_F(FileTest, GivesTheTimesBeforeItIsInPlace) {
  const FileTime stamp{1704103200, 123456700};
  EXPECT_EQ(Write(L"stamped.h", "x", stamp), WriteOutcome::kWritten);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW((dir_ / L"stamped.h").c_str(), GetFileExInfoStandard, &data));
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // Wine cannot set a creation time on Linux; Windows sets all three.
  EXPECT_EQ(ticks(data.ftLastAccessTime), TicksFromFileTime(stamp));
  EXPECT_EQ(ticks(data.ftLastWriteTime), TicksFromFileTime(stamp));
}

}  // namespace
}  // namespace verstamp
