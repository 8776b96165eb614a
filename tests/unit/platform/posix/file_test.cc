// What platform/file.h promises that the POSIX layer keeps in ways of its
// own: links, FIFOs and mode bits.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

class PosixFileTest : public HeldTempDirTest {};

TEST_F(PosixFileTest, InspectionRefusesLinksAndFifosWithoutFollowingOrWaiting) {
  dir_.WriteFile("target.h", "target");
  dir_.MakeDirectory("folder");
  ASSERT_EQ(symlink("target.h", (dir_ / "file-link.h").c_str()), 0);
  ASSERT_EQ(symlink("folder", (dir_ / "folder-link.h").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir_ / "dangling.h").c_str()), 0);
  ASSERT_EQ(mkfifo((dir_ / "fifo.h").c_str(), 0644), 0);
  for (const char* name : {"file-link.h", "folder-link.h", "dangling.h", "fifo.h"}) {
    // No writer ever opens the FIFO: an inspection that opened it to read
    // would wait for one for ever, so it gets a while and is then let go.
    std::future<ExistingFile> inspection =
        std::async(std::launch::async, [&] { return InspectFile(directory_, Native(name), 64); });
    if (inspection.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      const int writer = open((dir_ / name).c_str(), O_WRONLY | O_NONBLOCK);
      ADD_FAILURE() << name << ": the inspection waited";
      inspection.wait();
      if (writer >= 0) close(writer);
      continue;
    }
    const ExistingFile existing = inspection.get();
    EXPECT_EQ(existing.kind, ExistingFile::Kind::kRefused) << name;
    EXPECT_EQ(existing.head, "") << name;
  }
  EXPECT_EQ(dir_.ReadFile("target.h"), "target");
}

TEST_F(PosixFileTest, ATemporaryItsWriterHoldsLockedStays) {
  // A writer of another PID namespace, whose number means nothing here:
  // only its lock tells that it still writes.
  const std::string name = "version.h.verstamp-" + std::to_string(kNoProcess) + ".tmp";
  dir_.WriteFile(name, "being written");
  const int writer = open((dir_ / name).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_EQ(RemoveLeftoverTemporaries(directory_, {Native(name)}), 0u);
  EXPECT_EQ(dir_.ReadFile(name), "being written");
  close(writer);
  EXPECT_EQ(RemoveLeftoverTemporaries(directory_, {Native(name)}), 1u);
  EXPECT_EQ(dir_.Names(), std::vector<NativeString>{});
}

TEST_F(PosixFileTest, AReplacementAsRootKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  dir_.WriteFile("owned.h", "old");
  ASSERT_EQ(chown((dir_ / "owned.h").c_str(), 4321, 4322), 0);
  EXPECT_EQ(WriteReplacement(directory_, Native("owned.h"), "new",
                             InspectFile(directory_, Native("owned.h"), 64), std::nullopt),
            WriteOutcome::kWritten);
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "owned.h").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

TEST_F(PosixFileTest, AReplacementKeepsTheModeBitsOfWhatItReplaces) {
  // A mask that would take group write away from a fresh file.
  const mode_t mask = umask(022);
  const struct {
    const char* name;
    mode_t mode;  // 0: none there before
  } cases[] = {
      {"group-writable.h", 0664}, {"private.h", 0600}, {"executable.h", 0750}, {"fresh.h", 0}};
  for (const auto& c : cases) {
    if (c.mode != 0) {
      dir_.WriteFile(c.name, "old");
      ASSERT_EQ(chmod((dir_ / c.name).c_str(), c.mode), 0);
    }
    const ExistingFile existing = InspectFile(directory_, Native(c.name), 64);
    EXPECT_EQ(WriteReplacement(directory_, Native(c.name), "new", existing, std::nullopt),
              WriteOutcome::kWritten)
        << c.name;
    struct stat info {};
    ASSERT_EQ(stat((dir_ / c.name).c_str(), &info), 0) << c.name;
    // A new file is made as any program makes one, under the mask.
    EXPECT_EQ(info.st_mode & 07777, c.mode != 0 ? c.mode : 0644) << c.name;
    EXPECT_EQ(dir_.ReadFile(c.name), "new") << c.name;
  }
  umask(mask);
}

}  // namespace
}  // namespace verstamp
