#include "walk/console_line.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace verstamp {
namespace {

using enum HeaderOutcome;

struct LineCase {
  const char* what;
  VersionAnswer answer;
  std::optional<HeaderOutcomes> headers;
  const char* line;
};

TEST(ConsoleLine, OneLineForEveryOutcome) {
  const LineCase cases[] = {
      {"stamped", {u"v1.2-5-gabc1234", 0}, HeaderOutcomes{}, "v1.2-5-gabc1234\t/src/app\r\n"},
      {"hash fallback", {u"a1b2c3d", 0}, HeaderOutcomes{}, "a1b2c3d\t/src/app\r\n"},
      {"no version", {u"", 0}, std::nullopt, "git ERROR\t/src/app\r\n"},
      {"no git could start", {u"", 2}, std::nullopt, "git_ERRORgit_ERRORgit ERROR\t/src/app\r\n"},
      {"describe could not start, rev-parse answered",
       {u"a1b2c3d", 1},
       HeaderOutcomes{},
       "git_ERRORa1b2c3d\t/src/app\r\n"},
      {"version.h not created",
       {u"v1", 0},
       HeaderOutcomes{kNotCreated, kWritten},
       "v1create version.h ERROR\t/src/app\r\n"},
      {"version_mb.h not written",
       {u"v1", 0},
       HeaderOutcomes{kWritten, kNotWritten},
       "v1write version_mb.h ERROR\t/src/app\r\n"},
      {"both failed, version.h first",
       {u"v1", 0},
       HeaderOutcomes{kNotWritten, kNotCreated},
       "v1write version.h ERRORcreate version_mb.h ERROR\t/src/app\r\n"},
  };
  for (const LineCase& c : cases) {
    const RepositoryOutcome outcome{NativeFromAscii("/src/app"), c.answer, c.headers};
    EXPECT_EQ(ConsoleLine(outcome), NativeFromAscii(c.line)) << c.what;
  }
}

TEST(ConsoleLine, VersionAndPathKeepEveryCharacter) {
  const Text version = u"v\u00e9\u6f22-1-gabc1234";
  NativeString path = NativeFromAscii("/src/");
  path += ConsoleTextOf(u"\u7248\u672c");
  const NativeString expected =
      ConsoleTextOf(version) + NativeFromAscii("\t") + path + NativeFromAscii("\r\n");
  EXPECT_EQ(ConsoleLine(RepositoryOutcome{path, {version, 0}, HeaderOutcomes{}}), expected);
}

}  // namespace
}  // namespace verstamp
