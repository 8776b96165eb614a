#include "stamp/written_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform_test_support.h"

namespace verstamp {
namespace {

class WrittenFilesTest : public HeldTempDirTest {
 protected:
  void HardLink(std::string_view existing, std::string_view name) {
    std::filesystem::create_hard_link(std::filesystem::path(dir_ / existing),
                                      std::filesystem::path(dir_ / name));
  }
};

TEST_F(WrittenFilesTest, AnotherNameOfAHeaderOrAnEarlierOutputIsReached) {
  dir_.WriteFile("version.h", "h");
  dir_.WriteFile("version_mb.h", "mb");
  dir_.MakeDirectory("inner");
  dir_.WriteFile("inner/version_mb.h", "inner mb");
  dir_.WriteFile("inner/info.txt", "old");
  HardLink("version_mb.h", "alias.h");
  HardLink("inner/version_mb.h", "inner/alias.h");
  HardLink("inner/info.txt", "info-alias.txt");
  WrittenFiles written(directory_);
  const Directory inner = OpenedSubdirectory(directory_, "inner");
  EXPECT_TRUE(written.Reaches(directory_, Native("alias.h")));
  // A header of a repository inside, in the output's own folder.
  EXPECT_TRUE(written.Reaches(inner, Native("alias.h")));
  EXPECT_FALSE(written.Reaches(directory_, Native("info-alias.txt")));
  written.Add(inner, Native("info.txt"));
  EXPECT_TRUE(written.Reaches(directory_, Native("info-alias.txt")));
  EXPECT_TRUE(written.Reaches(inner, Native("info.txt")));
  EXPECT_FALSE(written.Reaches(directory_, Native("missing.txt")));
}

}  // namespace
}  // namespace verstamp
