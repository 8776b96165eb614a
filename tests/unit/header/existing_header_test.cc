#include "header/existing_header.h"

#include <gtest/gtest.h>

#include "header/header_text.h"
#include "header/narrow_header.h"

namespace verstamp {
namespace {

const ClockReading kClock{2025, 3, 20, 1742472000};

TEST(IsOwnHeader, ReplacesOnlyWhatVerstampWrote) {
  const Text tagged = BuildHeaderText(u"v1.2-5-gabc1234", kClock);
  const Text untagged = BuildHeaderText(u"a1b2c3d", kClock);  // begins with ver_str_long
  EXPECT_TRUE(IsOwnVersionH(Utf16LeBytes(tagged)));
  EXPECT_TRUE(IsOwnVersionH(Utf16LeBytes(untagged)));
  EXPECT_TRUE(IsOwnVersionH(""));                  // left empty by a failed write
  EXPECT_FALSE(IsOwnVersionH("#define ver_str"));  // narrow text is not version.h
  EXPECT_FALSE(IsOwnVersionH(Utf16LeBytes(u"#pragma once\r\n#define ver_str")));
  EXPECT_FALSE(IsOwnVersionH(Utf16LeBytes(u"#define ver")));
  EXPECT_FALSE(IsOwnVersionH("\xff\xfe#\0d\0"));

  EXPECT_TRUE(IsOwnVersionMbH(ToNarrowHeader(tagged)));
  EXPECT_TRUE(IsOwnVersionMbH(ToNarrowHeader(untagged)));
  EXPECT_TRUE(IsOwnVersionMbH(""));
  EXPECT_FALSE(IsOwnVersionMbH("/* project version */\n#define VERSION \"1.0\"\n"));
  EXPECT_FALSE(IsOwnVersionMbH(Utf16LeBytes(u"#define mb_ver_str")));
}

TEST(HoldsLongVersion, FindsTheStoredVersionLine) {
  const std::string tagged = Utf16LeBytes(BuildHeaderText(u"v1.2-5-gabc1234", kClock));
  EXPECT_TRUE(HoldsLongVersion(tagged, u"v1.2-5-gabc1234"));
  EXPECT_FALSE(HoldsLongVersion(tagged, u"v1.2-6-g1234abc"));
  EXPECT_FALSE(HoldsLongVersion(tagged, u"v1.2-5-gabc123"));  // a prefix is not the version
  const std::string untagged = Utf16LeBytes(BuildHeaderText(u"a1b2c3d", kClock));
  EXPECT_TRUE(HoldsLongVersion(untagged, u"a1b2c3d"));
  // Stored escaped, compared as the version text.
  const std::string quoted = Utf16LeBytes(BuildHeaderText(u"v\"1?-0-gabc1234", kClock));
  EXPECT_TRUE(HoldsLongVersion(quoted, u"v\"1?-0-gabc1234"));
  EXPECT_FALSE(HoldsLongVersion("", u"a1b2c3d"));
  // Only whole lines at even offsets count.
  std::string odd = "x";
  odd += Utf16LeBytes(u"\r\n" + LongVersionLine(u"v1"));
  EXPECT_FALSE(HoldsLongVersion(odd, u"v1"));
}

TEST(HoldsNarrowLongVersion, FindsTheStoredVersionLine) {
  const std::string tagged = ToNarrowHeader(BuildHeaderText(u"v1.2-5-gabc1234", kClock));
  EXPECT_TRUE(HoldsNarrowLongVersion(tagged, u"v1.2-5-gabc1234"));
  EXPECT_FALSE(HoldsNarrowLongVersion(tagged, u"v1.2-6-g1234abc"));
  EXPECT_FALSE(HoldsNarrowLongVersion(tagged, u"v1.2-5-gabc123"));
  EXPECT_TRUE(
      HoldsNarrowLongVersion(ToNarrowHeader(BuildHeaderText(u"a1b2c3d", kClock)), u"a1b2c3d"));
  const std::string quoted = ToNarrowHeader(BuildHeaderText(u"v\"1?-0-gabc1234", kClock));
  EXPECT_TRUE(HoldsNarrowLongVersion(quoted, u"v\"1?-0-gabc1234"));
  // Each file is read in its own encoding: version.h's bytes hold no narrow
  // line, and the other way round.
  EXPECT_FALSE(
      HoldsNarrowLongVersion(Utf16LeBytes(BuildHeaderText(u"a1b2c3d", kClock)), u"a1b2c3d"));
  EXPECT_FALSE(HoldsLongVersion(ToNarrowHeader(BuildHeaderText(u"a1b2c3d", kClock)), u"a1b2c3d"));
  EXPECT_FALSE(HoldsNarrowLongVersion("", u"a1b2c3d"));
}

}  // namespace
}  // namespace verstamp
