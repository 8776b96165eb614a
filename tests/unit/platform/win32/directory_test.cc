#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/directory.h"
#include "temp_dir.h"

namespace verstamp {
namespace {

// A failed assertion's message is made only when it failed: the reason is
// read only then.
Directory OpenedRoot(const std::wstring& path) {
  Result<Directory> opening = OpenRootDirectory(path);
  EXPECT_TRUE(opening.has_value()) << opening.error().reason;
  return opening ? std::move(opening).value() : Directory();
}

// Why an opening failed; nothing when it did not.
std::optional<FailureKind> FailureKindOf(const Result<Directory>& opening) {
  if (opening) return std::nullopt;
  return opening.error().kind;
}

TEST(ListSubdirectories, ListsDirectoriesWithTheirCreationTimes) {
  TempDir dir;
  dir.MakeDirectory(L"plain");
  dir.MakeDirectory(L"\u00e9t\u00e9 \u6f22");
  dir.MakeDirectory(L".git");
  dir.WriteFile(L"file", "x");
  const Directory root = OpenedRoot(dir.path());
  const Result<Listing> listed = ListSubdirectories(root);
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  std::vector<std::wstring> names;
  for (const DirectoryEntry& entry : listed->subdirectories) {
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

TEST(OpenDirectory, RefusesWhatIsNoDirectory) {
  TempDir dir;
  dir.WriteFile(L"file", "x");
  for (const std::wstring& path : {dir / L"missing", dir / L"file", std::wstring()}) {
    const Result<Directory> opening = OpenRootDirectory(path);
    ASSERT_EQ(FailureKindOf(opening), FailureKind::kRefused);
    // The system's words, without Windows' line end after them.
    EXPECT_FALSE(opening.error().reason.empty());
    EXPECT_NE(opening.error().reason.back(), L'\n');
  }
  const Directory root = OpenedRoot(dir.path());
  EXPECT_EQ(FailureKindOf(OpenSubdirectory(root, L"file")), FailureKind::kRefused);
  EXPECT_EQ(FailureKindOf(OpenSubdirectory(root, L"missing")), FailureKind::kRefused);
}

TEST(OpenDirectory, HeldDirectoriesCannotBeRenamed) {
  TempDir dir;
  dir.MakeDirectory(L"tree");
  dir.MakeDirectory(L"tree\\repo");
  const Directory tree = OpenedRoot(dir / L"tree");
  Result<Directory> repo = OpenSubdirectory(tree, L"repo");
  ASSERT_TRUE(repo.has_value());
  EXPECT_FALSE(MoveFileW((dir / L"tree\\repo").c_str(), (dir / L"tree\\moved").c_str()));
  repo->Close();
  EXPECT_TRUE(MoveFileW((dir / L"tree\\repo").c_str(), (dir / L"tree\\moved").c_str()));
}

TEST(OpenDirectory, NamesEndingInDotOrBlankAreTheirOwn) {
  TempDir dir;
  for (const wchar_t* name : {L"lib", L"lib.", L"lib "}) {
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + (dir / name)).c_str(), nullptr)) << name;
  }
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + (dir / L"lib.\\.git")).c_str(), nullptr));
  const Directory root = OpenedRoot(dir.path());
  std::vector<std::wstring> with_git;
  for (const wchar_t* name : {L"lib", L"lib.", L"lib "}) {
    const Result<Directory> opening = OpenSubdirectory(root, name);
    ASSERT_TRUE(opening.has_value()) << name;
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
    const std::wstring extended = L"\\\\?\\" + (dir / d.name);
    ASSERT_TRUE(CreateDirectoryW(extended.c_str(), nullptr)) << d.name;
    ASSERT_TRUE(CreateDirectoryW((extended + L"\\" + d.marker).c_str(), nullptr)) << d.name;
  }
  const struct {
    std::wstring root;
    const wchar_t* marker;
  } cases[] = {
      {dir / L"lib.", L"dot"},   {dir / L"lib.\\", L"dot"},
      {dir / L"lib ", L"blank"}, {dir / L"lib. \\..\\lib.", L"dot"},
      {dir / L"lib", L"plain"},
  };
  for (const auto& c : cases) {
    const Directory root = OpenedRoot(c.root);
    EXPECT_TRUE(HasEntry(root, c.marker)) << c.root;
  }
}

TEST(OpenRootDirectory, DeviceAndExtendedSpellingsOfTheSameDirectory) {
  TempDir dir;
  dir.MakeDirectory(L"app");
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

TEST(HasEntry, FilesAndDirectoriesAlike) {
  TempDir dir;
  dir.MakeDirectory(L"d");
  dir.WriteFile(L"f", "");
  const Directory root = OpenedRoot(dir.path());
  EXPECT_TRUE(HasEntry(root, L"d"));
  EXPECT_TRUE(HasEntry(root, L"f"));
  EXPECT_FALSE(HasEntry(root, L"missing"));
}

}  // namespace
}  // namespace verstamp
