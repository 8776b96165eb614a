// What platform/directory.h promises that the POSIX layer keeps in ways of
// its own: symbolic links, and directories held by descriptor.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

TEST(PosixDirectory, ALinkIsNoSubdirectoryButMayBeTheRoot) {
  TempDir dir;
  dir.MakeDirectory("real");
  dir.MakeDirectory("real/.git");
  dir.MakeDirectory("repo");
  ASSERT_EQ(symlink("real", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("../real/.git", (dir / "repo/.git").c_str()), 0);
  const Directory root = OpenedRoot(dir.path());

  const Result<Listing> listed = ListSubdirectories(root);
  ASSERT_TRUE(listed.has_value()) << listed.error().reason;
  ASSERT_EQ(listed->subdirectories.size(), 2u);
  for (const DirectoryEntry& entry : listed->subdirectories) EXPECT_NE(entry.name, "link");
  const Result<Directory> through_link = OpenSubdirectory(root, "link");
  ASSERT_EQ(FailureKindOf(through_link), FailureKind::kRefused);
  EXPECT_FALSE(through_link.error().reason.empty());
  // Typed as the root, a link is taken where it leads.
  EXPECT_TRUE(HasEntry(OpenedRoot(dir / "link"), ".git"));

  // A linked ".git" is left to HasEntry, which follows it.
  const Directory repo = OpenedSubdirectory(root, "repo");
  const Result<Listing> repo_listed = ListSubdirectories(repo);
  ASSERT_TRUE(repo_listed.has_value()) << repo_listed.error().reason;
  EXPECT_EQ(repo_listed->git_entry, Listing::GitEntry::kAsk);
  EXPECT_TRUE(HasEntry(repo, ".git"));
  ASSERT_EQ(rename((dir / "real").c_str(), (dir / "elsewhere").c_str()), 0);
  EXPECT_FALSE(HasEntry(repo, ".git"));
}

TEST(PosixDirectory, AHeldDirectoryIsFoundWhereItWasMoved) {
  TempDir dir;
  dir.MakeDirectory("tree");
  dir.MakeDirectory("tree/repo");
  const Directory tree = OpenedRoot(dir / "tree");
  const Directory repo = OpenedSubdirectory(tree, "repo");
  ASSERT_EQ(rename((dir / "tree").c_str(), (dir / "moved").c_str()), 0);
  dir.MakeDirectory("tree");  // a stranger under the old name

  // The temporary directory's own path may pass through a link.
  char* resolved = realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  const std::string real_dir = resolved;
  free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own
  EXPECT_EQ(AbsolutePath(repo), real_dir + "/moved/repo");
  const std::optional<NativeString> parent = ParentThroughHandle(repo);
  ASSERT_TRUE(parent.has_value());
  EXPECT_EQ(parent->front(), '/');
  const Directory through_handle = OpenedRoot(*parent);
  EXPECT_TRUE(HasEntry(through_handle, "repo"));
  EXPECT_EQ(AbsolutePath(through_handle), real_dir + "/moved");
}

// Where the file system keeps no birth time, a repository is stamped with
// its modification time, which writing the headers changes.
TEST(PosixDirectory, RestoreModificationTimePutsBackWhatWritingAHeaderChanged) {
  TempDir dir;
  dir.MakeDirectory("repo");
  const Directory root = OpenedRoot(dir.path());
  const Directory repo = OpenedSubdirectory(root, "repo");
  const FileTime earlier{1704103200, 123456700};
  const auto modified = [&] {
    const Result<FileTimes> times = TimesOf(dir / "repo");
    EXPECT_TRUE(times.has_value()) << times.error().reason;
    return times ? times->modified : FileTime{};
  };
  RestoreModificationTime(repo, earlier);
  EXPECT_EQ(modified(), earlier);
  const ExistingFile missing = InspectFile(repo, "version.h", 64);
  ASSERT_EQ(WriteReplacement(repo, "version.h", "x", missing, std::nullopt),
            WriteOutcome::kWritten);
  EXPECT_NE(modified(), earlier);
  RestoreModificationTime(repo, earlier);
  EXPECT_EQ(modified(), earlier);
}

}  // namespace
}  // namespace verstamp
