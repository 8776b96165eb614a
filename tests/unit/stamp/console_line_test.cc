#include "stamp/console_line.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace verstamp {
namespace {

using enum HeaderOutcome;

// A version of nullptr: git gave none.
RepositoryOutcome Outcome(NativeString path, const char16_t* version, int runs_not_started,
                          std::optional<HeaderOutcomes> headers) {
  RepositoryOutcome outcome;
  outcome.path = std::move(path);
  if (version != nullptr) outcome.answer.version = Text(version);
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
  bool carries_message;  // shown with --quiet
};

TEST(ConsoleLine, OneLineForEveryOutcome) {
  const LineCase cases[] = {
      {"stamped", u"v1.2-5-gabc1234", 0, HeaderOutcomes{}, "v1.2-5-gabc1234\t/src/app\r\n", false,
       false},
      {"hash fallback", u"a1b2c3d", 0, HeaderOutcomes{}, "a1b2c3d\t/src/app\r\n", false, false},
      {"no version", nullptr, 0, std::nullopt, "git ERROR\t/src/app\r\n", true, true},
      {"no git could start", nullptr, 2, std::nullopt, "git_ERRORgit_ERRORgit ERROR\t/src/app\r\n",
       true, true},
      {"describe could not start, rev-parse answered", u"a1b2c3d", 1, HeaderOutcomes{},
       "git_ERRORa1b2c3d\t/src/app\r\n", true, true},
      {"version.h not created", u"v1", 0, HeaderOutcomes{kNotCreated, kWritten},
       "v1create version.h ERROR\t/src/app\r\n", true, true},
      {"version_mb.h not written", u"v1", 0, HeaderOutcomes{kWritten, kNotWritten},
       "v1write version_mb.h ERROR\t/src/app\r\n", true, true},
      {"both failed, version.h first", u"v1", 0, HeaderOutcomes{kNotWritten, kNotCreated},
       "v1write version.h ERRORcreate version_mb.h ERROR\t/src/app\r\n", true, true},
      {"project's own headers", u"v1", 0, HeaderOutcomes{kForeign, kForeign},
       "v1foreign version.h ERRORforeign version_mb.h ERROR\t/src/app\r\n", true, true},
  };
  for (const LineCase& c : cases) {
    const RepositoryOutcome outcome =
        Outcome(NativeFromAscii("/src/app"), c.version, c.runs_not_started, c.headers);
    EXPECT_EQ(ConsoleLine(outcome), NativeFromAscii(c.line)) << c.what;
    EXPECT_EQ(CarriesError(outcome), c.carries_error) << c.what;
    EXPECT_EQ(CarriesMessage(outcome), c.carries_message) << c.what;
  }
}

TEST(ConsoleLine, ExcludeFileNotWrittenIsAnError) {
  struct HideCase {
    const char* what;
    std::optional<Result<void>> hidden;
    HeaderOutcomes headers;
    const char* line;
    bool carries_error;  // and so a message, shown with --quiet
  };
  const Failure not_listed{FailureKind::kRefused, NativeFromAscii("Permission denied")};
  const HideCase cases[] = {
      {"not asked", std::nullopt, HeaderOutcomes{}, "v1\t/src/app\r\n", false},
      {"listed", Result<void>{}, HeaderOutcomes{}, "v1\t/src/app\r\n", false},
      {"not listed", not_listed, HeaderOutcomes{}, "v1exclude ERROR\t/src/app\r\n", true},
      {"not listed for want of a descriptor", Failure{FailureKind::kExhausted, {}},
       HeaderOutcomes{}, "v1exclude ERROR\t/src/app\r\n", true},
      {"after the headers' messages", not_listed, HeaderOutcomes{kWritten, kNotWritten},
       "v1write version_mb.h ERRORexclude ERROR\t/src/app\r\n", true},
  };
  for (const HideCase& c : cases) {
    RepositoryOutcome outcome = Outcome(NativeFromAscii("/src/app"), u"v1", 0, c.headers);
    outcome.hidden = c.hidden;
    EXPECT_EQ(ConsoleLine(outcome), NativeFromAscii(c.line)) << c.what;
    EXPECT_EQ(CarriesError(outcome), c.carries_error) << c.what;
    EXPECT_EQ(CarriesMessage(outcome), c.carries_error) << c.what;
  }
}

TEST(ConsoleLine, VersionAndPathKeepEveryCharacter) {
  const Text version = u"v\u00e9\u6f22-1-gabc1234";
  NativeString path = NativeFromAscii("/src/");
  path += ConsoleTextOf(u"\u7248\u672c");
  const NativeString expected =
      ConsoleTextOf(version) + NativeFromAscii("\t") + path + NativeFromAscii("\r\n");
  EXPECT_EQ(ConsoleLine(Outcome(path, version.c_str(), 0, HeaderOutcomes{})), expected);
}

}  // namespace
}  // namespace verstamp
