// What platform/file.h promises, checked on every platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

class FileTest : public HeldTempDirTest {
 protected:
  WriteOutcome Write(std::string_view name, std::string_view bytes,
                     std::optional<FileTime> times = std::nullopt) {
    return WriteReplacement(directory_, Native(name), bytes,
                            InspectFile(directory_, Native(name), 64), times);
  }
};

TEST_F(FileTest, CreatesAndReplacesWholly) {
  EXPECT_EQ(Write("new.h", "fresh"), WriteOutcome::kWritten);
  EXPECT_EQ(dir_.ReadFile("new.h"), "fresh");
  dir_.WriteFile("old.h", std::string(10000, 'o'));
  EXPECT_EQ(Write("old.h", "short"), WriteOutcome::kWritten);
  EXPECT_EQ(dir_.ReadFile("old.h"), "short");
  // No temporary file stays beside them.
  EXPECT_EQ(dir_.Names(), (std::vector<NativeString>{Native("new.h"), Native("old.h")}));
}

TEST_F(FileTest, InspectionReadsTheHeadAndRefusesWhatIsNoFile) {
  dir_.WriteFile("plain.h", "0123456789");
  const ExistingFile plain = InspectFile(directory_, Native("plain.h"), 4);
  EXPECT_EQ(plain.kind, ExistingFile::Kind::kReadable);
  EXPECT_EQ(plain.head, "0123");
  EXPECT_EQ(InspectFile(directory_, Native("missing.h"), 4).kind, ExistingFile::Kind::kMissing);
  dir_.MakeDirectory("directory.h");
  EXPECT_EQ(InspectFile(directory_, Native("directory.h"), 4).kind, ExistingFile::Kind::kRefused);
}

TEST_F(FileTest, InspectionHoldsWhatTheFileHoldsNotTheLimit) {
  // A limit far beyond memory: what is read is held, not the limit.
  constexpr std::size_t kTebibyte = std::size_t{1} << 40;
  const std::string bytes(70000, 'b');
  dir_.WriteFile("small.h", "small");
  dir_.WriteFile("large.h", bytes);
  dir_.WriteFile("empty.h", "");
  const std::pair<const char*, std::string> cases[] = {
      {"small.h", "small"}, {"large.h", bytes}, {"empty.h", ""}};
  for (const auto& [name, head] : cases) {
    const ExistingFile existing = InspectFile(directory_, Native(name), kTebibyte);
    EXPECT_EQ(existing.kind, ExistingFile::Kind::kReadable) << name;
    EXPECT_EQ(existing.head, head) << name;
  }
  // A limit below the file's size still cuts it there.
  EXPECT_EQ(InspectFile(directory_, Native("large.h"), 65537).head, bytes.substr(0, 65537));
}

TEST_F(FileTest, AReadOnlyFileIsReadButNeverReplaced) {
  dir_.WriteFile("read-only.h", "0123456789");
  dir_.MakeReadOnly("read-only.h");
  // Whoever runs the test, root included.
  const ExistingFile to_replace = InspectFile(directory_, Native("read-only.h"), 4);
  EXPECT_EQ(to_replace.kind, ExistingFile::Kind::kRefused);
  EXPECT_EQ(to_replace.reason, Native("read-only"));
  const ExistingFile to_read = InspectFileToRead(directory_, Native("read-only.h"), 4);
  EXPECT_EQ(to_read.kind, ExistingFile::Kind::kReadable);
  EXPECT_EQ(to_read.head, "0123");
  // Reading alone refuses what is no file all the same.
  EXPECT_EQ(InspectFileToRead(directory_, Native("missing.h"), 4).kind,
            ExistingFile::Kind::kMissing);
  dir_.MakeDirectory("directory.h");
  EXPECT_EQ(InspectFileToRead(directory_, Native("directory.h"), 4).kind,
            ExistingFile::Kind::kRefused);
}

TEST_F(FileTest, AFailedReplacementSaysWhy) {
  dir_.MakeDirectory("directory.h");
  NativeString reason;
  EXPECT_EQ(WriteReplacement(directory_, Native("directory.h"), "x", ExistingFile{}, std::nullopt,
                             &reason),
            WriteOutcome::kNotWritten);
  EXPECT_NE(reason, NativeString());
  EXPECT_EQ(dir_.Names(), std::vector<NativeString>{Native("directory.h")});
}

// What a killed run left is removed; what a run still writing holds, and
// whatever only looks like it, stays.
TEST_F(FileTest, RemovesOnlyTemporariesWhoseWriterEnded) {
  const std::string ended = std::to_string(kNoProcess);
  const std::string running = std::to_string(ThisProcess());
  const std::vector<std::string> removed = {"version.h.verstamp-" + ended + ".tmp",
                                            "out.rc.verstamp-" + ended + "-3.tmp"};
  const std::vector<std::string> kept_files = {"version.h.verstamp-" + running + ".tmp",
                                               "version.h.verstamp-" + ended + ".tmp.old",
                                               "version.h.verstamp-x.tmp", "version.h"};
  const std::string folder = "folder.verstamp-" + ended + ".tmp";
  std::vector<NativeString> names;
  for (const std::vector<std::string>* list : {&removed, &kept_files}) {
    for (const std::string& name : *list) {
      dir_.WriteFile(name, "left");
      names.push_back(Native(name));
    }
  }
  dir_.MakeDirectory(folder);
  names.push_back(Native(folder));
  EXPECT_EQ(RemoveLeftoverTemporaries(directory_, names), removed.size());
  std::vector<NativeString> expected = {Native(folder)};
  for (const std::string& name : kept_files) expected.push_back(Native(name));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir_.Names(), expected);
}

TEST_F(FileTest, GivesTheTimesItIsAsked) {
  const FileTime stamp{1704103200, 123456700};
  EXPECT_EQ(Write("stamped.h", "x", stamp), WriteOutcome::kWritten);
  const Result<FileTimes> times = TimesOf(dir_ / "stamped.h");
  ASSERT_TRUE(times.has_value()) << times.error().reason;
  // Neither platform lets a program set a creation time everywhere (Wine
  // cannot on Linux; Linux cannot at all): these two it can.
  EXPECT_EQ(times->accessed, stamp);
  EXPECT_EQ(times->modified, stamp);
  // And the inspection of the next run reads it back.
  EXPECT_EQ(InspectFile(directory_, Native("stamped.h"), 4).modified, stamp);
}

}  // namespace
}  // namespace verstamp
