#include "stamp/console_line.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace verstamp {
namespace {

using enum HeaderOutcome;

RepositoryOutcome Outcome(NativeString path, Text version, int runs_not_started,
                          std::optional<HeaderOutcomes> headers) {
  RepositoryOutcome outcome;
  outcome.path = std::move(path);
  outcome.answer.version = std::move(version);
  outcome.answer.runs_not_started = runs_not_started;
  outcome.headers = headers;
  return outcome;
}

struct LineCase {
  const char* what;
  const char16_t* version;
  int runs_not_started;
  std::optional<HeaderOutcomes> headers;
  const char* line;
  bool carries_error;
};

TEST(ConsoleLine, OneLineForEveryOutcome) {
  const LineCase cases[] = {
      {"stamped", u"v1.2-5-gabc1234", 0, HeaderOutcomes{}, "v1.2-5-gabc1234\t/src/app\r\n", false},
      {"hash fallback", u"a1b2c3d", 0, HeaderOutcomes{}, "a1b2c3d\t/src/app\r\n", false},
      {"no version", u"", 0, std::nullopt, "git ERROR\t/src/app\r\n", true},
      {"no git could start", u"", 2, std::nullopt, "git_ERRORgit_ERRORgit ERROR\t/src/app\r\n",
       true},
      {"describe could not start, rev-parse answered", u"a1b2c3d", 1, HeaderOutcomes{},
       "git_ERRORa1b2c3d\t/src/app\r\n", true},
      {"version.h not created", u"v1", 0, HeaderOutcomes{kNotCreated, kWritten},
       "v1create version.h ERROR\t/src/app\r\n", true},
      {"version_mb.h not written", u"v1", 0, HeaderOutcomes{kWritten, kNotWritten},
       "v1write version_mb.h ERROR\t/src/app\r\n", true},
      {"both failed, version.h first", u"v1", 0, HeaderOutcomes{kNotWritten, kNotCreated},
       "v1write version.h ERRORcreate version_mb.h ERROR\t/src/app\r\n", true},
      {"project's own headers", u"v1", 0, HeaderOutcomes{kForeign, kForeign},
       "v1foreign version.h ERRORforeign version_mb.h ERROR\t/src/app\r\n", true},
  };
  for (const LineCase& c : cases) {
    const RepositoryOutcome outcome =
        Outcome(NativeFromAscii("/src/app"), c.version, c.runs_not_started, c.headers);
    EXPECT_EQ(ConsoleLine(outcome), NativeFromAscii(c.line)) << c.what;
    EXPECT_EQ(CarriesError(outcome), c.carries_error) << c.what;
  }
}

TEST(ConsoleLine, ExcludeFileNotWrittenIsAnError) {
  struct HideCase {
    const char* what;
    std::optional<HideOutcome> hidden;
    HeaderOutcomes headers;
    const char* line;
    bool carries_error;
  };
  const HideCase cases[] = {
      {"not asked", std::nullopt, HeaderOutcomes{}, "v1\t/src/app\r\n", false},
      {"listed", HideOutcome::kListed, HeaderOutcomes{}, "v1\t/src/app\r\n", false},
      {"not listed", HideOutcome::kNotListed, HeaderOutcomes{}, "v1exclude ERROR\t/src/app\r\n",
       true},
      {"after the headers' messages", HideOutcome::kNotListed,
       HeaderOutcomes{kWritten, kNotWritten},
       "v1write version_mb.h ERRORexclude ERROR\t/src/app\r\n", true},
  };
  for (const HideCase& c : cases) {
    RepositoryOutcome outcome = Outcome(NativeFromAscii("/src/app"), u"v1", 0, c.headers);
    outcome.hidden = c.hidden;
    EXPECT_EQ(ConsoleLine(outcome), NativeFromAscii(c.line)) << c.what;
    EXPECT_EQ(CarriesError(outcome), c.carries_error) << c.what;
  }
}

TEST(ConsoleLine, VersionAndPathKeepEveryCharacter) {
  const Text version = u"v\u00e9\u6f22-1-gabc1234";
  NativeString path = NativeFromAscii("/src/");
  path += ConsoleTextOf(u"\u7248\u672c");
  const NativeString expected =
      ConsoleTextOf(version) + NativeFromAscii("\t") + path + NativeFromAscii("\r\n");
  EXPECT_EQ(ConsoleLine(Outcome(path, version, 0, HeaderOutcomes{})), expected);
}

}  // namespace
}  // namespace verstamp
