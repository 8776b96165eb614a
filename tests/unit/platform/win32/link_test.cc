#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/handle_win32.h"
#include "platform/win32/link_win32.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

TEST(WithoutTrailingDotsAndBlanks, LeavesThemOutOfEveryName) {
  const struct {
    std::wstring_view path;
    std::wstring_view trimmed;
  } cases[] = {
      {L"\\\\?\\Z:\\tmp\\lib.\\a", L"\\\\?\\Z:\\tmp\\lib\\a"},
      {L"\\\\?\\Z:\\tmp\\lib \\a. .", L"\\\\?\\Z:\\tmp\\lib\\a"},
      {L"\\Device\\HarddiskVolume2\\", L"\\Device\\HarddiskVolume2\\"},
      {L"x.y\\.z", L"x.y\\.z"},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(WithoutTrailingDotsAndBlanks(one.path), one.trimmed);
  }
}

class OpenedElsewhereTest : public HeldTempDirTest {
 protected:
  bool Elsewhere(std::wstring_view name) {
    const UniqueHandle file(
        CreateFileW((dir_.path() + L"\\" + std::wstring(name)).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    EXPECT_TRUE(file.valid()) << std::string(name.begin(), name.end());
    return OpenedElsewhere(file.get(), directory_.native_handle(), name);
  }
};

TEST_F(OpenedElsewhereTest, OnlyTheEntrysOwnNameInAnyCaseIsTheEntry) {
  dir_.WriteFile("version_mb.h", "x");
  EXPECT_FALSE(Elsewhere(L"version_mb.h"));
  EXPECT_FALSE(Elsewhere(L"VERSION_MB.H"));
  std::wstring short_path(MAX_PATH, L'\0');
  const DWORD length = GetShortPathNameW((dir_ / "version_mb.h").c_str(), short_path.data(),
                                         static_cast<DWORD>(short_path.size()));
  ASSERT_GT(length, 0U);
  short_path.resize(length);
  const std::wstring short_name = short_path.substr(short_path.find_last_of(L"\\/") + 1);
  ASSERT_NE(short_name, L"version_mb.h");
  EXPECT_TRUE(Elsewhere(short_name));
}

}  // namespace
}  // namespace verstamp
