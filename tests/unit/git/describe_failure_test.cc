#include "git/describe_failure.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(SaysNoTag, OnlyGitsOwnWordsThatNoTagDescribesHead) {
  const struct {
    const char* error_output;
    bool no_tag;
  } cases[] = {
      {"fatal: No names found, cannot describe anything.\n", true},
      {"fatal: No names found, cannot describe anything.\r\n", true},
      {"fatal: No tags can describe '0123456789abcdef0123456789abcdef01234567'.\n"
       "Try --always, or create some tags.\n",
       true},
      {"fatal: No tags can describe '0123456789abcdef0123456789abcdef01234567'.\r\n"
       "Try --always, or create some tags.\r\n",
       true},
      // The tag may be there, beyond what could be read.
      {"error: Could not read 0123456789abcdef0123456789abcdef01234567\n"
       "fatal: No tags can describe '89abcdef0123456789abcdef0123456789abcdef'.\n"
       "Try --always, or create some tags.\n",
       false},
      {"warning: lazy fetching disabled; some objects may not be available\n"
       "fatal: No names found, cannot describe anything.\n",
       false},
      {"fatal: No names found, cannot describe anything.\nfatal: and more\n", false},
      {"fatal: No tags can describe ''.\nTry --always, or create some tags.\n", false},
      {"fatal: No tags can describe 'HEAD'.\nTry --always, or create some tags.\n", false},
      // Without its line end the message is still git's.
      {"fatal: No names found, cannot describe anything.", true},
      // The caller's GIT_TRACE or GIT_TRACE2 writes its lines beside git's.
      {"18:01:02.123456 git.c:460               trace: built-in: git describe --tags\n"
       "fatal: No names found, cannot describe anything.\n",
       true},
      {"18:01:02.123456 git.c:460               trace: built-in: git describe --tags\n"
       "error: Could not read 0123456789abcdef0123456789abcdef01234567\n"
       "fatal: No names found, cannot describe anything.\n",
       false},
      {"fatal: bad object HEAD\n", false},
      {"fatal: detected dubious ownership in repository at '/src'\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SaysNoTag(c.error_output), c.no_tag) << c.error_output;
}

TEST(SaysNoCommit, OnlyGitsOwnWordsThatHeadNamesNoCommit) {
  const struct {
    const char* error_output;
    bool no_commit;
  } cases[] = {
      {"fatal: ambiguous argument 'HEAD': unknown revision or path not in the working tree.\n"
       "Use '--' to separate paths from revisions, like this:\n"
       "'git <command> [<revision>...] -- [<file>...]'\n",
       true},
      {"fatal: ambiguous argument 'HEAD': unknown revision or path not in the working tree.\r\n"
       "Use '--' to separate paths from revisions, like this:\r\n",
       true},
      {"fatal: bad revision 'HEAD'\n", true},
      {"fatal: bad revision 'HEAD'\r\n", true},
      // A HEAD whose commit cannot be read is a broken repository.
      {"fatal: bad object HEAD\n", false},
      {"fatal: bad revision 'HEAD~1'\n", false},
      {"error: object file .git/objects/01/23 is empty\nfatal: bad revision 'HEAD'\n", false},
      {"fatal: detected dubious ownership in repository at '/src'\n", false},
      {"fatal: No names found, cannot describe anything.\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaysNoCommit(c.error_output), c.no_commit) << c.error_output;
  }
}

TEST(HoldsComplaint, GitsOwnComplaintsNotItsTrace) {
  EXPECT_TRUE(HoldsComplaint("error: Could not read 0123456789abcdef\n"));
  EXPECT_TRUE(HoldsComplaint("warning: lazy fetching disabled\r\n"));
  EXPECT_FALSE(HoldsComplaint("18:01:02.123456 git.c:460 trace: built-in: git describe\n"));
  EXPECT_FALSE(HoldsComplaint("{\"event\":\"version\",\"sid\":\"x\"}\n"));
  EXPECT_FALSE(HoldsComplaint(""));
}

}  // namespace
}  // namespace verstamp
