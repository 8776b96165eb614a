#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <numeric>

namespace verstamp {
namespace {

TEST(TemporaryFileAttributes, PassesOnlyAttributesANewFileTakes) {
  const struct {
    const char* what;
    std::uint32_t existing;
    std::uint32_t passed;
  } cases[] = {
      {"none reported", 0, kAttributeNormal},
      {"normal", kAttributeNormal, kAttributeNormal},
      {"archive", 0x20, 0x20},
      {"hidden system archive", 0x2 | 0x4 | 0x20, 0x2 | 0x4 | 0x20},
      {"read-only", 0x1, 0x1},
      {"not content indexed", 0x2000 | 0x20, 0x2000 | 0x20},
      {"temporary", 0x100, 0x100},
      // Flags in CreateFileW's argument: no buffering, and the cloud-file
      // states, which would be first-pipe-instance and open-no-recall.
      {"strictly sequential", 0x20000000 | 0x20, 0x20},
      {"pinned, unpinned, recall on data access", 0x80000 | 0x100000 | 0x400000 | 0x20, 0x20},
      // What the file system decides.
      {"directory", 0x10, kAttributeNormal},
      {"sparse, reparse point, compressed", 0x200 | 0x400 | 0x800 | 0x2, 0x2},
      {"offline, encrypted", 0x1000 | 0x4000, kAttributeNormal},
      {"integrity stream, no scrub data, extended attributes", 0x8000 | 0x20000 | 0x40000,
       kAttributeNormal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemporaryFileAttributes(c.existing), c.passed) << c.what;
  }
}

TEST(IsPassingHold, SharingAndLockViolationsAndDenialsAreTriedAgain) {
  const struct {
    std::uint32_t error;
    bool again;
  } cases[] = {
      {kErrorSharingViolation, true},
      {kErrorLockViolation, true},
      {kErrorAccessDenied, true},  // also a delete still pending
      {2, false},                  // file not found
      {3, false},                  // path not found
      {112, false},                // disk full
      {87, false},                 // invalid parameter
      {0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPassingHold(c.error), c.again) << c.error;
}

TEST(ReplaceRetryPauses, FiveTriesWithinATenthOfASecond) {
  EXPECT_EQ(kReplaceRetryPauses.size() + 1, 5u);
  EXPECT_LE(std::accumulate(kReplaceRetryPauses.begin(), kReplaceRetryPauses.end(), 0u), 100u);
  for (const std::uint32_t pause : kReplaceRetryPauses) EXPECT_GT(pause, 0u);
}

}  // namespace
}  // namespace verstamp
