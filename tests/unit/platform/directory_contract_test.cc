// What platform/directory.h promises, checked on every platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

std::vector<NativeString> SubdirectoryNames(const Listing& listing) {
  std::vector<NativeString> names;
  for (const DirectoryEntry& entry : listing.subdirectories) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListSubdirectories, ListsDirectoriesOnlyAndSeesTheGitEntry) {
  TempDir dir;
  dir.MakeDirectory("plain");
  dir.MakeDirectory("\u00e9t\u00e9 \u6f22");
  dir.MakeDirectory(".git");
  dir.WriteFile("file", "x");
  const Directory root = OpenedRoot(dir.path());
  const Result<Listing> listed = ListSubdirectories(root);
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  EXPECT_EQ(
      SubdirectoryNames(*listed),
      (std::vector<NativeString>{Native(".git"), Native("plain"), Native("\u00e9t\u00e9 \u6f22")}));
  EXPECT_EQ(listed->git_entry, Listing::GitEntry::kPresent);

  const Result<Listing> empty = ListSubdirectories(OpenedSubdirectory(root, "plain"));
  ASSERT_TRUE(empty.has_value()) << empty.error().reason;
  EXPECT_EQ(empty->subdirectories.size(), 0u);
  EXPECT_EQ(empty->git_entry, Listing::GitEntry::kAbsent);
}

TEST(ListSubdirectories, NamesWhatLooksLikeALeftoverTemporary) {
  TempDir dir;
  dir.WriteFile("version.h", "x");
  dir.WriteFile("version.h.verstamp-12.tmp", "x");
  dir.WriteFile("out.rc.verstamp-12-2.tmp", "x");
  dir.WriteFile("notes.tmp", "x");
  // A directory of that name is walked as any other.
  dir.MakeDirectory("folder.verstamp-12.tmp");
  const Result<Listing> listed = ListSubdirectories(OpenedRoot(dir.path()));
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  std::vector<NativeString> leftovers = listed->leftover_temporaries;
  std::sort(leftovers.begin(), leftovers.end());
  EXPECT_EQ(leftovers, (std::vector<NativeString>{Native("out.rc.verstamp-12-2.tmp"),
                                                  Native("version.h.verstamp-12.tmp")}));
  EXPECT_EQ(SubdirectoryNames(*listed),
            std::vector<NativeString>{Native("folder.verstamp-12.tmp")});
}

TEST(OpenDirectory, RefusesWhatIsNoDirectory) {
  TempDir dir;
  dir.WriteFile("file", "x");
  for (const NativeString& path : {dir / "missing", dir / "file", NativeString()}) {
    const Result<Directory> opening = OpenRootDirectory(path);
    ASSERT_EQ(FailureKindOf(opening), FailureKind::kRefused) << testing::PrintToString(path);
    // The system's words, without a line end after them.
    ASSERT_FALSE(opening.error().reason.empty());
    EXPECT_NE(opening.error().reason.back(), NativeChar('\n'));
  }
  const Directory root = OpenedRoot(dir.path());
  EXPECT_EQ(FailureKindOf(OpenSubdirectory(root, Native("file"))), FailureKind::kRefused);
  EXPECT_EQ(FailureKindOf(OpenSubdirectory(root, Native("missing"))), FailureKind::kRefused);
}

TEST(HasEntry, FilesAndDirectoriesAlike) {
  TempDir dir;
  dir.MakeDirectory("d");
  dir.WriteFile("f", "");
  const Directory root = OpenedRoot(dir.path());
  EXPECT_TRUE(HasEntry(root, Native("d")));
  EXPECT_TRUE(HasEntry(root, Native("f")));
  EXPECT_FALSE(HasEntry(root, Native("missing")));
}

constexpr FileTime kEarlier{1704103200, 123456700};

WriteOutcome WriteHeader(const Directory& repo, std::string_view bytes) {
  const NativeString name = Native("version.h");
  return WriteReplacement(repo, name, bytes, InspectFile(repo, name, 64), std::nullopt);
}

TEST(RepositoryStampTime, IsTheSameAfterTheHeadersAreWritten) {
  TempDir dir;
  dir.MakeDirectory("repo");
  const Directory root = OpenedRoot(dir.path());
  const Result<Listing> listed = ListSubdirectories(root);
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  ASSERT_EQ(listed->subdirectories.size(), 1u);
  const Directory repo = OpenedSubdirectory(root, "repo");
  // A modification time long before the directory was made, so that it
  // cannot be mistaken for its creation time.
  RestoreModificationTime(repo, kEarlier);
  // What the parent's listing reported (Windows), else nothing (POSIX).
  const std::optional<FileTime> listed_creation = listed->subdirectories[0].created;
  // As a stamp does: the time, the headers, the modification time put back.
  const StampTime before = RepositoryStampTime(repo, listed_creation);
  ASSERT_TRUE(before.time.has_value());
  EXPECT_EQ(*before.time == kEarlier, before.is_modification_time);
  ASSERT_EQ(WriteHeader(repo, "another"), WriteOutcome::kWritten);
  if (before.is_modification_time) RestoreModificationTime(repo, *before.time);
  const StampTime after = RepositoryStampTime(repo, listed_creation);
  EXPECT_EQ(after.time, before.time);
  EXPECT_EQ(after.is_modification_time, before.is_modification_time);
}

TEST(AbsolutePath, OpensTheSameDirectory) {
  TempDir dir;
  dir.MakeDirectory("tree");
  dir.MakeDirectory("tree/repo");
  dir.WriteFile("tree/repo/marker", "");
  const Directory tree = OpenedRoot(dir / "tree");
  const std::optional<NativeString> path = AbsolutePath(OpenedSubdirectory(tree, "repo"));
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(HasEntry(OpenedRoot(*path), Native("marker"))) << testing::PrintToString(*path);
}

}  // namespace
}  // namespace verstamp
