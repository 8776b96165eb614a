#include "platform/directory_link.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(IsWalkableDirectory, FollowsNoLinkButOtherReparsePoints) {
  constexpr std::uint32_t kDirectory = kAttributeDirectory;
  constexpr std::uint32_t kReparseDirectory = kAttributeDirectory | kAttributeReparsePoint;
  const struct {
    const char* what;
    std::uint32_t attributes;
    std::uint32_t tag;
    bool walkable;
  } cases[] = {
      {"plain directory", kDirectory, 0, true},
      {"hidden system directory", kDirectory | 0x2 | 0x4, 0, true},
      {"file", 0x20, 0, false},
      {"reparse point file", 0x20 | kAttributeReparsePoint, 0xA000000C, false},
      {"junction", kReparseDirectory, 0xA0000003, false},
      {"directory symbolic link", kReparseDirectory, 0xA000000C, false},
      {"POSIX link under Wine, no tag", kReparseDirectory, 0, false},
      {"cloud files placeholder", kReparseDirectory, 0x9000001A, true},
      {"deduplicated folder", kReparseDirectory, 0x80000013, true},
      // A directory's listing field means nothing without the reparse bit.
      {"stale tag field", kDirectory, 0xA0000003, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWalkableDirectory(c.attributes, c.tag), c.walkable) << c.what;
  }
}

}  // namespace
}  // namespace verstamp
