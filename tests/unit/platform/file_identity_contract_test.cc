// What platform/file_identity.h promises, checked on every platform.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_identity.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

class FileIdentityTest : public HeldTempDirTest {};

TEST_F(FileIdentityTest, TwoNamesOfOneFileHaveOneIdentity) {
  dir_.WriteFile("version.h", "same");
  dir_.WriteFile("copy.h", "same");
  std::filesystem::create_hard_link(std::filesystem::path(dir_ / "version.h"),
                                    std::filesystem::path(dir_ / "linked.h"));
  const std::optional<FileIdentity> header = IdentityOf(directory_, Native("version.h"));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(IdentityOf(directory_, Native("linked.h")), header);
  EXPECT_NE(IdentityOf(directory_, Native("copy.h")), header);
}

TEST_F(FileIdentityTest, WhatIsMissingHasNone) {
  EXPECT_EQ(IdentityOf(directory_, Native("missing.h")), std::nullopt);
  dir_.MakeDirectory("folder");
  EXPECT_NE(IdentityOf(directory_, Native("folder")), std::nullopt);
}

}  // namespace
}  // namespace verstamp
