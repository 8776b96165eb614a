#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/directory.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

TEST(ListSubdirectories, ReportsTheCreationTimes) {
  TempDir dir;
  dir.MakeDirectory("plain");
  dir.MakeDirectory("\u00e9t\u00e9 \u6f22");
  dir.MakeDirectory(".git");
  const Directory root = OpenedRoot(dir.path());
  const Result<Listing> listed = ListSubdirectories(root);
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  ASSERT_EQ(listed->subdirectories.size(), 3u);
  for (const DirectoryEntry& entry : listed->subdirectories) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW((dir.path() + L"\\" + entry.name).c_str(),
                                     GetFileExInfoStandard, &data));
    ULARGE_INTEGER created;
    created.LowPart = data.ftCreationTime.dwLowDateTime;
    created.HighPart = data.ftCreationTime.dwHighDateTime;
    EXPECT_EQ(entry.created, FileTimeFromTicks(created.QuadPart));
  }
}

TEST(RepositoryStampTime, ARootHasTheCreationTimeItsParentLists) {
  TempDir dir;
  dir.MakeDirectory("repo");
  const Result<Listing> listed = ListSubdirectories(OpenedRoot(dir.path()));
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  ASSERT_EQ(listed->subdirectories.size(), 1u);
  ASSERT_TRUE(listed->subdirectories[0].created.has_value());
  // Opened as a root, it has no listing to take the time from.
  const StampTime stamp = RepositoryStampTime(OpenedRoot(dir / "repo"), std::nullopt);
  EXPECT_EQ(stamp.time, listed->subdirectories[0].created);
  EXPECT_FALSE(stamp.is_modification_time);
}

TEST(OpenDirectory, HeldDirectoriesCannotBeRenamed) {
  TempDir dir;
  dir.MakeDirectory("tree");
  dir.MakeDirectory("tree\\repo");
  const Directory tree = OpenedRoot(dir / "tree");
  Directory repo = OpenedSubdirectory(tree, "repo");
  ASSERT_TRUE(repo.is_open());
  EXPECT_FALSE(MoveFileW((dir / "tree\\repo").c_str(), (dir / "tree\\moved").c_str()));
  repo.Close();
  EXPECT_TRUE(MoveFileW((dir / "tree\\repo").c_str(), (dir / "tree\\moved").c_str()));
}

TEST(OpenDirectory, NamesEndingInDotOrBlankAreTheirOwn) {
  TempDir dir;
  for (const wchar_t* name : {L"lib", L"lib.", L"lib "}) {
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + (dir.path() + L"\\" + name)).c_str(), nullptr))
        << name;
  }
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + (dir / "lib.\\.git")).c_str(), nullptr));
  const Directory root = OpenedRoot(dir.path());
  std::vector<std::wstring> with_git;
  for (const wchar_t* name : {L"lib", L"lib.", L"lib "}) {
    const Result<Directory> opening = OpenSubdirectory(root, name);
    ASSERT_TRUE(opening.has_value()) << name << ": " << opening.error().reason;
    if (HasEntry(*opening, L".git")) with_git.push_back(name);
  }
  EXPECT_EQ(with_git, std::vector<std::wstring>{L"lib."});
}

TEST(OpenRootDirectory, ARootEndingInDotOrBlankIsItsOwn) {
  // Each directory holds a marker named for it.
  TempDir dir;
  const struct {
    const wchar_t* name;
    const wchar_t* marker;
  } directories[] = {{L"lib", L"plain"}, {L"lib.", L"dot"}, {L"lib ", L"blank"}};
  for (const auto& d : directories) {
    const std::wstring extended = L"\\\\?\\" + (dir.path() + L"\\" + d.name);
    ASSERT_TRUE(CreateDirectoryW(extended.c_str(), nullptr)) << d.name;
    ASSERT_TRUE(CreateDirectoryW((extended + L"\\" + d.marker).c_str(), nullptr)) << d.name;
  }
  const struct {
    std::wstring root;
    const wchar_t* marker;
  } cases[] = {
      {dir / "lib.", L"dot"},   {dir / "lib.\\", L"dot"},
      {dir / "lib ", L"blank"}, {dir / "lib. \\..\\lib.", L"dot"},
      {dir / "lib", L"plain"},
  };
  for (const auto& c : cases) {
    const Directory root = OpenedRoot(c.root);
    EXPECT_TRUE(HasEntry(root, c.marker)) << c.root;
  }
}

TEST(OpenRootDirectory, DeviceAndExtendedSpellingsOfTheSameDirectory) {
  TempDir dir;
  dir.MakeDirectory("app");
  for (const std::wstring& spelling : {L"\\\\.\\" + dir.path(), L"\\\\.\\" + dir.path() + L"\\",
                                       L"\\\\?\\" + dir.path() + L"\\", L"\\\\?\\" + dir.path()}) {
    const Result<Directory> opening = OpenRootDirectory(spelling);
    ASSERT_TRUE(opening.has_value()) << spelling << ": " << opening.error().reason;
    EXPECT_TRUE(HasEntry(*opening, L"app")) << spelling;
    const Result<Listing> listed = ListSubdirectories(*opening);
    ASSERT_TRUE(listed.has_value()) << spelling << ": " << listed.error().reason;
    ASSERT_EQ(listed->subdirectories.size(), 1u) << spelling;
    EXPECT_EQ(listed->subdirectories[0].name, L"app");
  }
}

TEST(AbsolutePath, IsInTheFormOtherProgramsTake) {
  TempDir dir;
  dir.MakeDirectory("repo");
  const std::optional<NativeString> path = AbsolutePath(OpenedRoot(L"\\\\?\\" + (dir / "repo")));
  ASSERT_TRUE(path.has_value());
  EXPECT_NE(path->rfind(L"\\\\?\\", 0), 0u) << *path;
  EXPECT_TRUE(HasEntry(OpenedRoot(*path + L"\\.."), L"repo")) << *path;
}

}  // namespace
}  // namespace verstamp
