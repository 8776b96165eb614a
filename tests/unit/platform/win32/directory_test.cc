#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/directory.h"
#include "temp_dir.h"

namespace verstamp {
namespace {

TEST(ListSubdirectories, ListsDirectoriesWithTheirCreationTimes) {
  TempDir dir;
  dir.MakeDirectory(L"plain");
  dir.MakeDirectory(L"\u00e9t\u00e9 \u6f22");
  dir.MakeDirectory(L".git");
  dir.WriteFile(L"file", "x");
  const Listing listed = ListSubdirectories(dir.path());
  ASSERT_FALSE(listed.failure.has_value());
  std::vector<std::wstring> names;
  for (const DirectoryEntry& entry : listed.subdirectories) {
    if (entry.name == L"." || entry.name == L"..") continue;
    names.push_back(entry.name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW((dir / entry.name).c_str(), GetFileExInfoStandard, &data));
    ULARGE_INTEGER created;
    created.LowPart = data.ftCreationTime.dwLowDateTime;
    created.HighPart = data.ftCreationTime.dwHighDateTime;
    EXPECT_EQ(entry.created, FileTimeFromTicks(created.QuadPart));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L".git", L"plain", L"\u00e9t\u00e9 \u6f22"}));
}

TEST(ListSubdirectories, NothingForWhatCannotBeListed) {
  TempDir dir;
  dir.WriteFile(L"file", "x");
  for (const std::wstring& path : {dir / L"missing", dir / L"file", std::wstring()}) {
    const Listing listed = ListSubdirectories(path);
    ASSERT_TRUE(listed.failure.has_value());
    // The system's words, without Windows' line end after them.
    EXPECT_FALSE(listed.failure->empty());
    EXPECT_NE(listed.failure->back(), L'\n');
    EXPECT_TRUE(listed.subdirectories.empty());
  }
}

TEST(PathExists, FilesAndDirectoriesAlike) {
  TempDir dir;
  dir.MakeDirectory(L"d");
  dir.WriteFile(L"f", "");
  EXPECT_TRUE(PathExists(dir / L"d"));
  EXPECT_TRUE(PathExists(dir / L"f"));
  // Forward slashes, as the walk joins paths.
  EXPECT_TRUE(PathExists(dir.path() + L"/d"));
  EXPECT_FALSE(PathExists(dir / L"missing"));
}

}  // namespace
}  // namespace verstamp
