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

TEST(CeilingEntry, ThePathWhenItFits) {
  const Directory directory;
  EXPECT_EQ(CeilingEntry(NativeFromAscii("/src"), directory), NativeFromAscii("/src"));
}

}  // namespace
}  // namespace verstamp
