#include "git/git_ceiling.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(FitsInPathList, NoSeparatorAndNotEmpty) {
  const NativeString separator(1, kPathListSeparator);
  const struct {
    NativeString path;
    bool fits;
  } cases[] = {
      {NativeFromAscii("/src/project"), true},
      {NativeFromAscii("/src/a b/c-d.e"), true},
      {NativeFromAscii(""), false},
      {NativeFromAscii("/src/a") + separator + NativeFromAscii("b"), false},
      {separator, false},
      {NativeFromAscii("/src/a") + separator + separator + NativeFromAscii("b"), false},
      {NativeFromAscii("/src/a") + separator, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitsInPathList(c.path), c.fits) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(CeilingEntry, ThePathWhenItFitsElseNothingWithoutAHandle) {
  const Directory unopened;
  EXPECT_EQ(CeilingEntry(NativeFromAscii("/src"), unopened), NativeFromAscii("/src"));
  // Neither the path (unknown, or split by the list) nor the handle can
  // name the parent: there is no ceiling, and git is not run.
  EXPECT_EQ(CeilingEntry(std::nullopt, unopened), std::nullopt);
  const NativeString split =
      NativeFromAscii("/src/a") + NativeString(1, kPathListSeparator) + NativeFromAscii("b");
  EXPECT_EQ(CeilingEntry(split, unopened), std::nullopt);
}

}  // namespace
}  // namespace verstamp
