#include "templates/template_path.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/name_rules.h"

namespace verstamp {
namespace {

struct OutputCase {
  const char* template_path;
  const char* output;
};

TEST(TemplateOutputPath, DropsTheInSuffix) {
  const OutputCase cases[] = {
      {"version.rc.in", "version.rc"},
      {"res/version.rc.in", "res/version.rc"},
      {"res\\app.json.in", "res\\app.json"},
      {"./config.h.in", "./config.h"},
      {"a..b.in", "a..b"},
      {"..x.in", "..x"},
      {"version.hpp.in", "version.hpp"},
      {"my_version.h.in", "my_version.h"},
  };
  for (const OutputCase& c : cases) {
    const auto output = TemplateOutputPath(NativeFromAscii(c.template_path),
                                           PathColon::kDriveOrStream, DeviceNames::kAreDevices);
    ASSERT_TRUE(output.has_value()) << c.template_path;
    EXPECT_EQ(*output, NativeFromAscii(c.output)) << c.template_path;
  }
}

struct RefusedCase {
  const char* template_path;
  TemplatePathProblem problem;
};

TEST(TemplateOutputPath, RefusesPathsThatWouldWriteElsewhere) {
  const RefusedCase cases[] = {
      {"version.rc", TemplatePathProblem::kNoInSuffix},
      {"version.rc.IN", TemplatePathProblem::kNoInSuffix},
      {"version.rc.in/", TemplatePathProblem::kNoInSuffix},
      {"", TemplatePathProblem::kNoInSuffix},
      {".in", TemplatePathProblem::kNoFileName},
      {"res/.in", TemplatePathProblem::kNoFileName},
      {"..in", TemplatePathProblem::kNoFileName},
      {"version.h.in", TemplatePathProblem::kHeaderName},
      {"version_mb.h.in", TemplatePathProblem::kHeaderName},
      {"sub/version.h.in", TemplatePathProblem::kHeaderName},
      {"sub\\Version_MB.H.in", TemplatePathProblem::kHeaderName},
      {"VERSION.H.in", TemplatePathProblem::kHeaderName},
      {"version.h. .in", TemplatePathProblem::kHeaderName},  // Windows drops ". "
      {"/etc/motd.in", TemplatePathProblem::kAbsolute},
      {"\\Windows\\x.in", TemplatePathProblem::kAbsolute},
      {"C:/x.in", TemplatePathProblem::kAbsolute},
      {"c:x.in", TemplatePathProblem::kAbsolute},
      {"file.txt:stream.in", TemplatePathProblem::kAbsolute},
      {"../x.in", TemplatePathProblem::kClimbsOut},
      {"a/../../x.in", TemplatePathProblem::kClimbsOut},
      {"a\\..\\..\\x.in", TemplatePathProblem::kClimbsOut},
      {"a/.. /x.in", TemplatePathProblem::kClimbsOut},
      {"...in", TemplatePathProblem::kClimbsOut},
  };
  for (const RefusedCase& c : cases) {
    const auto output = TemplateOutputPath(NativeFromAscii(c.template_path),
                                           PathColon::kDriveOrStream, DeviceNames::kAreDevices);
    ASSERT_FALSE(output.has_value()) << c.template_path;
    EXPECT_EQ(output.error(), c.problem) << c.template_path;
  }
}

TEST(TemplateOutputPath, AColonIsADriveOnlyWhereThePlatformSaysSo) {
  const struct {
    const char* template_path;
    const char* posix_output;  // where ":" is a character of a name
  } cases[] = {
      {"a:b.in", "a:b"},
      {"C:/x.in", "C:/x"},
      {"c:x.in", "c:x"},
      {"file.txt:stream.in", "file.txt:stream"},
      {"res/12:00.rc.in", "res/12:00.rc"},
  };
  for (const auto& c : cases) {
    const NativeString path = NativeFromAscii(c.template_path);
    const auto as_name =
        TemplateOutputPath(path, PathColon::kNameCharacter, DeviceNames::kAreDevices);
    ASSERT_TRUE(as_name.has_value()) << c.template_path;
    EXPECT_EQ(*as_name, NativeFromAscii(c.posix_output)) << c.template_path;
    const auto as_drive =
        TemplateOutputPath(path, PathColon::kDriveOrStream, DeviceNames::kAreDevices);
    ASSERT_FALSE(as_drive.has_value()) << c.template_path;
    EXPECT_EQ(as_drive.error(), TemplatePathProblem::kAbsolute) << c.template_path;
  }
  // Every other rule holds either way.
  for (const char* refused : {"/a:b.in", "a:/../../x.in", "a:b/version.h.in"}) {
    EXPECT_FALSE(TemplateOutputPath(NativeFromAscii(refused), PathColon::kNameCharacter,
                                    DeviceNames::kAreDevices))
        << refused;
  }
#ifdef _WIN32
  EXPECT_EQ(kPathColon, PathColon::kDriveOrStream);
#else
  EXPECT_EQ(kPathColon, PathColon::kNameCharacter);
#endif
}

TEST(TemplateOutputPath, ANameBeyondAsciiIsNoHeaderName) {
  NativeString path = NativeFromAscii("versi");
  path.push_back(static_cast<NativeChar>(0xC3));  // as bytes or as a UTF-16 unit
  path += NativeFromAscii("n.h.in");
  EXPECT_TRUE(
      TemplateOutputPath(path, PathColon::kDriveOrStream, DeviceNames::kAreDevices).has_value());
}

TEST(TemplateOutputPath, RefusesDeviceNamesWhereTheyAreDevices) {
  for (const char* path : {"CON.in", "NUL.in", "aux.h.in", "COM1.txt.in", "lpt9.rc.in", "Con .h.in",
                           "nul.h. .in", "res/Aux/app.rc.in", "res\\prn.\\x.in"}) {
    const auto refused = TemplateOutputPath(NativeFromAscii(path), PathColon::kDriveOrStream,
                                            DeviceNames::kAreDevices);
    ASSERT_FALSE(refused.has_value()) << path;
    EXPECT_EQ(refused.error(), TemplatePathProblem::kDeviceName) << path;
    const auto kept = TemplateOutputPath(NativeFromAscii(path), PathColon::kDriveOrStream,
                                         DeviceNames::kAreFiles);
    ASSERT_TRUE(kept.has_value()) << path;
  }
  EXPECT_TRUE(TemplateOutputPath(NativeFromAscii("console.h.in"), PathColon::kDriveOrStream,
                                 DeviceNames::kAreDevices));
}

TEST(RelativePathParts, SplitsAtEitherSeparatorWithoutEmptyAndDotParts) {
  struct PartsCase {
    const char* path;
    std::vector<const char*> parts;
  };
  const PartsCase cases[] = {
      {"app.rc.in", {"app.rc.in"}},
      {"res/app.rc.in", {"res", "app.rc.in"}},
      {"res\\win//./app.rc.in", {"res", "win", "app.rc.in"}},
      {"./.hidden/x.in", {".hidden", "x.in"}},
  };
  for (const PartsCase& c : cases) {
    std::vector<NativeString> expected;
    for (const char* part : c.parts) expected.push_back(NativeFromAscii(part));
    EXPECT_EQ(RelativePathParts(NativeFromAscii(c.path)), expected) << c.path;
  }
}

TEST(TemplatePathProblemText, SaysWhy) {
  EXPECT_EQ(TemplatePathProblemText(TemplatePathProblem::kNoInSuffix), "does not end in .in");
  EXPECT_EQ(TemplatePathProblemText(TemplatePathProblem::kClimbsOut),
            "leaves the repository through ..");
}

}  // namespace
}  // namespace verstamp
