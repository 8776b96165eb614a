#include <windows.h>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "temp_dir.h"

namespace verstamp {
namespace {

TEST(WriteWholeFile, CreatesAndReplacesWholly) {
  TempDir dir;
  EXPECT_EQ(WriteWholeFile(dir / L"new.h", "fresh"), WriteOutcome::kWritten);
  EXPECT_EQ(dir.ReadFile(L"new.h"), "fresh");
  dir.WriteFile(L"old.h", std::string(10000, 'o'));
  EXPECT_EQ(WriteWholeFile(dir / L"old.h", "short"), WriteOutcome::kWritten);
  EXPECT_EQ(dir.ReadFile(L"old.h"), "short");
}

TEST(WriteWholeFile, RefusesWhatIsNoWritableFile) {
  TempDir dir;
  dir.WriteFile(L"read-only.h", "kept");
  SetFileAttributesW((dir / L"read-only.h").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(WriteWholeFile(dir / L"read-only.h", "new"), WriteOutcome::kOpenFailed);
  EXPECT_EQ(dir.ReadFile(L"read-only.h"), "kept");
  dir.MakeDirectory(L"directory.h");
  EXPECT_EQ(WriteWholeFile(dir / L"directory.h", "new"), WriteOutcome::kOpenFailed);
  EXPECT_EQ(WriteWholeFile(dir / L"missing\\x.h", "new"), WriteOutcome::kOpenFailed);
}

TEST(WriteWholeFile, RefusesAFileHeldOpenByAnother) {
  TempDir dir;
  dir.WriteFile(L"busy.h", "kept");
  const HANDLE holder = CreateFileW((dir / L"busy.h").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteWholeFile(dir / L"busy.h", "new"), WriteOutcome::kOpenFailed);
  CloseHandle(holder);
  EXPECT_EQ(dir.ReadFile(L"busy.h"), "kept");
}

TEST(StampFileTimes, SetsAccessAndWriteTimes) {
  TempDir dir;
  dir.WriteFile(L"stamped.h", "x");
  const FileTime stamp{1704103200, 123456700};
  StampFileTimes(dir / L"stamped.h", stamp);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW((dir / L"stamped.h").c_str(), GetFileExInfoStandard, &data));
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // Wine cannot set a creation time on Linux; Windows sets all three.
  EXPECT_EQ(ticks(data.ftLastAccessTime), TicksFromFileTime(stamp));
  EXPECT_EQ(ticks(data.ftLastWriteTime), TicksFromFileTime(stamp));
}

}  // namespace
}  // namespace verstamp
