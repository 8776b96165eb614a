#include "git/version_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace verstamp {
namespace {

using Status = ChildResult::Status;

ChildResult Answer(Status status, std::string first_line = "", std::string errors = "") {
  return ChildResult{status, std::move(first_line), std::move(errors)};
}

// Answers describe, rev-parse and config from a script and records what it
// was asked; config finds no setting unless told.
class ScriptedGit final : public GitRunner {
 public:
  ScriptedGit(ChildResult describe, ChildResult rev_parse,
              ChildResult config = ChildResult{ChildResult::Status::kFailed, {}, {}})
      : describe_(std::move(describe)),
        rev_parse_(std::move(rev_parse)),
        config_(std::move(config)) {}

  ChildResult Run(const ChildRequest& request) const override {
    std::string call;
    for (const std::string_view argument : request.arguments) call.append(argument).append(" ");
    call += request.error_output == ErrorOutput::kDiscard ? "2>null" : "2>captured";
    for (const NativeString& variable : request.extra_environment) {
      call.append(" ").append(variable.begin(), variable.end());
    }
    call.append(" ").append(std::to_string(request.time_limit.count()));
    calls.push_back(call);
    const std::string_view command = request.arguments.front();
    ChildResult result = command == "describe" ? describe_
                         : command == "config" ? config_
                                               : rev_parse_;
    // As RunProgram does: error output that is not captured is not kept.
    if (request.error_output == ErrorOutput::kDiscard) result.error_output.clear();
    return result;
  }

  mutable std::vector<std::string> calls;

 private:
  ChildResult describe_;
  ChildResult rev_parse_;
  ChildResult config_;
};

constexpr const char* kFilterQuery =
    "config --includes --show-scope --name-only -z --get-regexp ^filter\\..*\\.(clean|process)$ "
    "2>null GIT_CEILING_DIRECTORIES=/src 5000";

// The version a case expects: nullptr where git gave none.
Result<Text> ExpectedVersion(const char16_t* version) {
  if (version == nullptr) return NoVersion();
  return Text(version);
}

constexpr const char* kHash = "0123456789abcdef0123456789abcdef01234567\n";

struct QueryCase {
  const char* name;
  ChildResult describe;
  ChildResult rev_parse;
  const char16_t* version;
  int runs_not_started;
  bool timed_out;
  std::size_t calls;
};

constexpr const char* kNoNames = "fatal: No names found, cannot describe anything.\n";

TEST(QueryVersion, DescribeThenHashFallback) {
  const QueryCase cases[] = {
      {"tagged",
       Answer(Status::kSucceeded, "v1.2-5-gabc1234\n"),
       {},
       u"v1.2-5-gabc1234",
       0,
       false,
       1},
      {"untagged", Answer(Status::kFailed, "", kNoNames), Answer(Status::kSucceeded, kHash),
       u"0123456", 0, false, 2},
      {"no tag in HEAD's history",
       Answer(Status::kFailed, "",
              "fatal: No tags can describe '0123456789abcdef0123456789abcdef01234567'.\n"
              "Try --always, or create some tags.\n"),
       Answer(Status::kSucceeded, kHash), u"0123456", 0, false, 2},
      // Only git's "no tag" lets the hash stand in.
      {"history that cannot be read",
       Answer(Status::kFailed, "",
              "error: Could not read 89abcdef0123456789abcdef0123456789abcdef\n"
              "fatal: No tags can describe '0123456789abcdef0123456789abcdef01234567'.\n"
              "Try --always, or create some tags.\n"),
       Answer(Status::kSucceeded, kHash), nullptr, 0, false, 1},
      {"describe printed an empty line", Answer(Status::kSucceeded, "\r\n"),
       Answer(Status::kSucceeded, kHash), nullptr, 0, false, 1},
      {"describe printed nothing", Answer(Status::kSucceeded), Answer(Status::kSucceeded, kHash),
       nullptr, 0, false, 1},
      // An empty repository: rev-parse prints "HEAD" and fails.
      {"no commits", Answer(Status::kFailed, "", kNoNames), Answer(Status::kFailed, "HEAD\n"),
       nullptr, 0, false, 2},
      {"failed describe output is ignored", Answer(Status::kFailed, "fatal\n", kNoNames),
       Answer(Status::kSucceeded, kHash), u"0123456", 0, false, 2},
      {"neither starts", Answer(Status::kNotStarted), Answer(Status::kNotStarted), nullptr, 2,
       false, 2},
      {"only describe starts not", Answer(Status::kNotStarted), Answer(Status::kSucceeded, "abc\n"),
       u"abc", 1, false, 2},
      // A git that hung is not asked again.
      {"describe timed out", Answer(Status::kTimedOut, "v1-0-gabc1234\n"),
       Answer(Status::kSucceeded, kHash), nullptr, 0, true, 1},
      {"rev-parse timed out", Answer(Status::kFailed, "", kNoNames),
       Answer(Status::kTimedOut, kHash), nullptr, 0, true, 2},
  };
  const Directory directory;
  for (const QueryCase& c : cases) {
    const ScriptedGit git(c.describe, c.rev_parse);
    const VersionAnswer answer = QueryVersion(
        git, GitWorkTree{&directory, NativeFromAscii("/src"), std::chrono::milliseconds(5000)});
    EXPECT_EQ(answer.version, ExpectedVersion(c.version)) << c.name;
    EXPECT_EQ(answer.runs_not_started, c.runs_not_started) << c.name;
    EXPECT_EQ(answer.timed_out, c.timed_out) << c.name;
    ASSERT_EQ(git.calls.size(), c.calls) << c.name;
    EXPECT_EQ(git.calls[0], "describe --tags --long 2>captured GIT_CEILING_DIRECTORIES=/src 5000")
        << c.name;
    if (c.calls > 1) {
      EXPECT_EQ(git.calls[1], "rev-parse HEAD 2>captured GIT_CEILING_DIRECTORIES=/src 5000")
          << c.name;
    }
  }
}

TEST(QueryVersion, ShowsWhatGitSaidOfAFailureThatIsNoMissingTag) {
  const struct {
    const char* name;
    ChildResult describe;
    std::string git_errors;
  } cases[] = {
      // describe's "no tag" is no news; only the hash query's complaint is
      // shown.
      {"no tag", Answer(Status::kFailed, "", kNoNames), "fatal: ambiguous argument 'HEAD'\n"},
      {"another failure", Answer(Status::kFailed, "", "fatal: bad object HEAD\n"),
       "fatal: bad object HEAD\n"},
      // A tag found is the answer, whatever describe said besides.
      {"tagged",
       Answer(Status::kSucceeded, "v1-0-gabc1234\n",
              "warning: tag 'v1' is externally "
              "known as 'v1.0'\n"),
       ""},
  };
  for (const auto& c : cases) {
    const ScriptedGit git(c.describe,
                          Answer(Status::kFailed, "HEAD\n", "fatal: ambiguous argument 'HEAD'\n"));
    const Directory directory;
    const VersionAnswer answer = QueryVersion(
        git, GitWorkTree{&directory, NativeFromAscii("/src"), std::chrono::milliseconds(5000)});
    EXPECT_EQ(answer.git_errors, c.git_errors) << c.name;
  }
}

TEST(QueryVersion, NoCommitYetIsToldFromGitsOwnWords) {
  constexpr const char* kUnknownHead =
      "fatal: ambiguous argument 'HEAD': unknown revision or path not in the working tree.\n"
      "Use '--' to separate paths from revisions, like this:\n";
  const struct {
    const char* name;
    ChildResult describe;
    ChildResult rev_parse;
    bool dirty;
    bool no_commit;
  } cases[] = {
      {"no commit", Answer(Status::kFailed, "", kNoNames),
       Answer(Status::kFailed, "HEAD\n", kUnknownHead), false, true},
      {"no commit, --dirty",
       Answer(Status::kFailed, "", "fatal: bad revision 'HEAD'\n"),
       {},
       true,
       true},
      {"a HEAD that cannot be read", Answer(Status::kFailed, "", kNoNames),
       Answer(Status::kFailed, "", "fatal: bad object HEAD\n"), false, false},
      {"a HEAD that cannot be read, --dirty",
       Answer(Status::kFailed, "", "fatal: bad object HEAD\n"),
       {},
       true,
       false},
      // rev-parse is not asked where describe failed for another reason.
      {"another failure", Answer(Status::kFailed, "", "fatal: bad object HEAD\n"),
       Answer(Status::kFailed, "HEAD\n", kUnknownHead), false, false},
      {"untagged", Answer(Status::kFailed, "", kNoNames), Answer(Status::kSucceeded, kHash), false,
       false},
  };
  const Directory directory;
  for (const auto& c : cases) {
    const ScriptedGit git(c.describe, c.rev_parse);
    const VersionAnswer answer = QueryVersion(
        git, GitWorkTree{&directory, NativeFromAscii("/src"), std::chrono::milliseconds(5000)},
        DescribeSettings{c.dirty, {}});
    EXPECT_EQ(answer.no_commit, c.no_commit) << c.name;
  }
}

TEST(QueryVersion, WithoutACeilingGitIsNotRun) {
  const ScriptedGit git(Answer(Status::kSucceeded, "v1-0-gabc1234\n"), {});
  const Directory directory;
  const VersionAnswer answer =
      QueryVersion(git, GitWorkTree{&directory, std::nullopt, std::chrono::milliseconds(5000)});
  EXPECT_TRUE(git.calls.empty());
  EXPECT_EQ(answer.version, NoVersion());
  EXPECT_TRUE(answer.no_ceiling);
  EXPECT_EQ(answer.runs_not_started, 0);
}

TEST(QueryVersion, InADirectoryNoProgramCanStartInGitIsNotRun) {
  const ScriptedGit git(Answer(Status::kSucceeded, "v1-0-gabc1234\n"), {});
  const Directory directory;
  const WorkingDirectoryRefusal refusal{WorkingDirectoryFault::kDeviceName,
                                        NativeFromAscii("aux.h")};
  // With a ceiling or without, the refusal is what is told.
  for (const std::optional<NativeString>& ceiling :
       {std::optional<NativeString>(NativeFromAscii("/src")), std::optional<NativeString>()}) {
    const VersionAnswer answer = QueryVersion(
        git, GitWorkTree{&directory, ceiling, std::chrono::milliseconds(5000), nullptr, refusal});
    EXPECT_TRUE(git.calls.empty());
    EXPECT_EQ(answer.version, NoVersion());
    EXPECT_EQ(answer.refused_directory, refusal);
    EXPECT_FALSE(answer.no_ceiling);
    EXPECT_EQ(answer.runs_not_started, 0);
  }
}

GitQueryFailure QueryFailure(GitQueryFailure::Kind kind, std::string command,
                             std::int64_t time_limit_seconds = 0) {
  return GitQueryFailure{kind, std::move(command), time_limit_seconds};
}

constexpr const char* kLog = "git log -1 --no-show-signature --format=%ct HEAD";

TEST(QueryCommitTime, OneRunMoreReadAsSecondsOrWhyThereAreNone) {
  using Kind = GitQueryFailure::Kind;
  const struct {
    const char* name;
    ChildResult log;
    BasicResult<std::int64_t, GitQueryFailure> seconds;
  } cases[] = {
      {"a commit", Answer(Status::kSucceeded, "1704535200\n"), std::int64_t{1704535200}},
      {"before 1970", Answer(Status::kSucceeded, "-1\n"), std::int64_t{-1}},
      {"a HEAD that cannot be read", Answer(Status::kFailed, "", "fatal: bad object HEAD\n"),
       QueryFailure(Kind::kFailed, kLog)},
      {"not a time", Answer(Status::kSucceeded, "gpg: Signature made\n"),
       QueryFailure(Kind::kUnreadable, kLog)},
      {"nothing printed", Answer(Status::kSucceeded, "\n"), QueryFailure(Kind::kUnreadable, kLog)},
      {"after 9999", Answer(Status::kSucceeded, "253402300800\n"),
       QueryFailure(Kind::kUnreadable, kLog)},
      {"not started", Answer(Status::kNotStarted), QueryFailure(Kind::kNotStarted, kLog)},
      {"timed out", Answer(Status::kTimedOut, "1704535200\n"),
       QueryFailure(Kind::kTimedOut, kLog, 5)},
  };
  const Directory directory;
  for (const auto& c : cases) {
    // Every command but describe gets the second answer.
    const ScriptedGit git({}, c.log);
    EXPECT_EQ(QueryCommitTime(git, GitWorkTree{&directory, NativeFromAscii("/src"),
                                               std::chrono::milliseconds(5000)}),
              c.seconds)
        << c.name;
    // Its complaint is not passed on: what the missing time costs is said
    // instead (the clock is used, a template is not written).
    EXPECT_EQ(git.calls, std::vector<std::string>{"log -1 --no-show-signature --format=%ct HEAD "
                                                  "2>null GIT_CEILING_DIRECTORIES=/src 5000"})
        << c.name;
  }
}

TEST(QueryCommitHash, OneRunMoreGivingAFullHashOrWhyThereIsNone) {
  using Kind = GitQueryFailure::Kind;
  const std::string sha256(64, 'e');
  const struct {
    const char* name;
    ChildResult rev_parse;
    BasicResult<Text, GitQueryFailure> hash;
  } cases[] = {
      {"SHA-1", Answer(Status::kSucceeded, kHash),
       Text(u"0123456789abcdef0123456789abcdef01234567")},
      {"SHA-256", Answer(Status::kSucceeded, sha256 + "\r\n"), TextFromAscii(sha256)},
      {"failed", Answer(Status::kFailed, "HEAD\n", "fatal: ambiguous argument 'HEAD'\n"),
       QueryFailure(Kind::kFailed, "git rev-parse HEAD")},
      {"no hash", Answer(Status::kSucceeded, "HEAD\n"),
       QueryFailure(Kind::kUnreadable, "git rev-parse HEAD")},
      {"a short hash", Answer(Status::kSucceeded, "0123456789abcdef\n"),
       QueryFailure(Kind::kUnreadable, "git rev-parse HEAD")},
      {"nothing printed", Answer(Status::kSucceeded, ""),
       QueryFailure(Kind::kUnreadable, "git rev-parse HEAD")},
      {"not started", Answer(Status::kNotStarted),
       QueryFailure(Kind::kNotStarted, "git rev-parse HEAD")},
      {"timed out", Answer(Status::kTimedOut, kHash),
       QueryFailure(Kind::kTimedOut, "git rev-parse HEAD", 5)},
  };
  const Directory directory;
  for (const auto& c : cases) {
    const ScriptedGit git({}, c.rev_parse);
    EXPECT_EQ(QueryCommitHash(git, GitWorkTree{&directory, NativeFromAscii("/src"),
                                               std::chrono::milliseconds(5000)}),
              c.hash)
        << c.name;
    EXPECT_EQ(git.calls,
              std::vector<std::string>{"rev-parse HEAD 2>null GIT_CEILING_DIRECTORIES=/src 5000"})
        << c.name;
  }
}

TEST(QueryCommitTime, WithoutACeilingGitIsNotRun) {
  const ScriptedGit git({}, Answer(Status::kSucceeded, "1704535200\n"));
  const Directory directory;
  const GitWorkTree no_ceiling{&directory, std::nullopt, std::chrono::milliseconds(5000)};
  EXPECT_EQ(QueryCommitTime(git, no_ceiling),
            (BasicResult<std::int64_t, GitQueryFailure>(
                QueryFailure(GitQueryFailure::Kind::kNotStarted, kLog))));
  EXPECT_FALSE(QueryCommitHash(git, no_ceiling).has_value());
  EXPECT_TRUE(git.calls.empty());
}

TEST(QueryVersion, DirtyAsksDescribeForTheMarkAndTheHashInOneRun) {
  const struct {
    const char* name;
    ChildResult describe;
    ChildResult rev_parse;
    const char16_t* version;
    bool asks_rev_parse;
    std::string git_errors;
  } cases[] = {
      {"tagged clean",
       Answer(Status::kSucceeded, "v1.2-5-gabc1234\n"),
       {},
       u"v1.2-5-gabc1234",
       false,
       ""},
      {"tagged dirty",
       Answer(Status::kSucceeded, "v1.2-5-gabc1234-dirty\n"),
       {},
       u"v1.2-5-gabc1234-dirty",
       false,
       ""},
      // A tag that looks like a hash still has its count and hash after it.
      {"hexadecimal tag",
       Answer(Status::kSucceeded, "abcdef-0-gabc1234-dirty\n"),
       {},
       u"abcdef-0-gabc1234-dirty",
       false,
       ""},
      // No tag: describe --always gives git's abbreviation, cut to the
      // fallback's seven.
      {"untagged clean", Answer(Status::kSucceeded, "0123456789ab\n"), {}, u"0123456", false, ""},
      {"untagged dirty",
       Answer(Status::kSucceeded, "0123456-dirty\n"),
       {},
       u"0123456-dirty",
       false,
       ""},
      // core.abbrev below seven: the full hash is asked for.
      {"short abbreviation", Answer(Status::kSucceeded, "0123-dirty\n"),
       Answer(Status::kSucceeded, kHash), u"0123456-dirty", true, ""},
      {"short abbreviation, no hash", Answer(Status::kSucceeded, "0123\n"),
       Answer(Status::kFailed, "", "rev-parse's complaint\n"), nullptr, true,
       "rev-parse's complaint\n"},
      // With --always describe fails only when HEAD cannot be described:
      // its complaint is shown, and no hash stands in that could not say
      // whether the tree is modified.
      // A hash alone beside a complaint: describe could not read the
      // history to its tag.
      {"history that cannot be read",
       Answer(Status::kSucceeded, "0123456\n", "error: Could not read 89abcdef\n"),
       {},
       nullptr,
       false,
       "error: Could not read 89abcdef\n"},
      {"tagged, with a warning",
       Answer(Status::kSucceeded, "v1.2-5-gabc1234\n", "warning: tag 'v1.2' is externally\n"),
       {},
       u"v1.2-5-gabc1234",
       false,
       "warning: tag 'v1.2' is externally\n"},
      {"no commits", Answer(Status::kFailed, "", "fatal: bad revision 'HEAD'\n"),
       Answer(Status::kSucceeded, kHash), nullptr, false, "fatal: bad revision 'HEAD'\n"},
  };
  const Directory directory;
  const DescribeSettings settings{true, {"--match=v*", "--first-parent"}};
  for (const auto& c : cases) {
    const ScriptedGit git(c.describe, c.rev_parse);
    const VersionAnswer answer = QueryVersion(
        git, GitWorkTree{&directory, NativeFromAscii("/src"), std::chrono::milliseconds(5000)},
        settings);
    EXPECT_EQ(answer.version, ExpectedVersion(c.version)) << c.name;
    EXPECT_EQ(answer.git_errors, c.git_errors) << c.name;
    ASSERT_EQ(git.calls.size(), c.asks_rev_parse ? 3U : 2U) << c.name;
    EXPECT_EQ(git.calls[0], kFilterQuery) << c.name;
    EXPECT_EQ(git.calls[1],
              "describe --tags --long --dirty --always --match=v* --first-parent 2>captured "
              "GIT_CEILING_DIRECTORIES=/src 5000")
        << c.name;
  }
}

TEST(QueryVersion, DirtyIsNotAskedWhereTheRepositoryNamesAFilterProgram) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    ChildResult config;
    std::optional<std::string> own_filter;
    int runs_not_started;
    bool timed_out;
  } cases[] = {
      {"none set", Answer(Status::kFailed), std::nullopt, 0, false},
      {"the user's own", Answer(Status::kSucceeded, "global\0filter.lfs.process\0"s), std::nullopt,
       0, false},
      {"the repository's own",
       Answer(Status::kSucceeded,
              "global\0filter.lfs.clean\0local\0"
              "filter.evil.clean\0"s),
       "filter.evil.clean", 0, false},
      {"a worktree's own", Answer(Status::kSucceeded, "worktree\0filter.a b.process\0"s),
       "filter.a b.process", 0, false},
      {"cut before the end", Answer(Status::kSucceeded, std::string(kFirstLineByteLimit, 'x')), "",
       0, false},
      {"not started", Answer(Status::kNotStarted), std::nullopt, 1, false},
      {"timed out", Answer(Status::kTimedOut), std::nullopt, 0, true},
  };
  const Directory directory;
  for (const auto& c : cases) {
    const ScriptedGit git(Answer(Status::kSucceeded, "v1.2-5-gabc1234\n"), {}, c.config);
    const VersionAnswer answer = QueryVersion(
        git, GitWorkTree{&directory, NativeFromAscii("/src"), std::chrono::milliseconds(5000)},
        DescribeSettings{true, {}});
    const bool described = !c.own_filter && c.runs_not_started == 0 && !c.timed_out;
    EXPECT_EQ(answer.version, ExpectedVersion(described ? u"v1.2-5-gabc1234" : nullptr)) << c.name;
    std::optional<RefreshRefusal> refusal;
    if (c.own_filter) {
      refusal = RefreshRefusal{c.own_filter->empty() ? RefreshRefusal::Kind::kFilterSettingsUnread
                                                     : RefreshRefusal::Kind::kFilterSetting,
                               "", *c.own_filter};
    }
    EXPECT_EQ(answer.refresh_refusal, refusal) << c.name;
    EXPECT_EQ(answer.runs_not_started, c.runs_not_started) << c.name;
    EXPECT_EQ(answer.timed_out, c.timed_out) << c.name;
    EXPECT_EQ(git.calls.size(), described ? 2U : 1U) << c.name;
    EXPECT_EQ(git.calls[0], kFilterQuery) << c.name;
  }
}

TEST(QueryVersion, TagOptionsWithoutDirtyKeepTheHashFallback) {
  const ScriptedGit git(Answer(Status::kFailed, "", kNoNames), Answer(Status::kSucceeded, kHash));
  const Directory directory;
  const VersionAnswer answer = QueryVersion(
      git, GitWorkTree{&directory, NativeFromAscii("/src"), std::chrono::milliseconds(5000)},
      DescribeSettings{false, {"--exclude=-x", "--match=rc-*"}});
  EXPECT_EQ(answer.version, ExpectedVersion(u"0123456"));
  EXPECT_EQ(answer.git_errors, "");
  EXPECT_EQ(git.calls, (std::vector<std::string>{
                           "describe --tags --long --exclude=-x --match=rc-* 2>captured "
                           "GIT_CEILING_DIRECTORIES=/src 5000",
                           "rev-parse HEAD 2>captured GIT_CEILING_DIRECTORIES=/src 5000"}));
}

// Answers describe with `first` the first time, then with a tag; rev-parse
// cannot be started, and not for want of anything.
class ShortOnceGit final : public GitRunner {
 public:
  explicit ShortOnceGit(ChildResult first) : first_(std::move(first)) {}

  ChildResult Run(const ChildRequest& request) const override {
    calls.emplace_back(request.arguments.front());
    if (request.arguments.front() != "describe") return Answer(Status::kNotStarted);
    return calls.size() == 1 ? first_ : Answer(Status::kSucceeded, "v1.2-5-gabc1234\n");
  }

  static ChildResult Exhausted() {
    ChildResult result = Answer(Status::kNotStarted);
    result.exhausted = true;
    return result;
  }

  mutable std::vector<std::string> calls;

 private:
  ChildResult first_;
};

TEST(QueryVersion, AGitShortOfDescriptorsOrProcessesStartsOnceAnotherJobEnded) {
  const struct {
    const char* name;
    ChildResult first;
    bool another_job;
    const char16_t* version;
    int runs_not_started;
    std::vector<std::string> calls;
  } cases[] = {
      {"another job ends",
       ShortOnceGit::Exhausted(),
       true,
       u"v1.2-5-gabc1234",
       0,
       {"describe", "describe"}},
      // Nothing another job holds is given back: git is not started again.
      {"alone", ShortOnceGit::Exhausted(), false, nullptr, 2, {"describe", "rev-parse"}},
      {"not started for another reason",
       Answer(Status::kNotStarted),
       true,
       nullptr,
       2,
       {"describe", "rev-parse"}},
  };
  const Directory directory;
  for (const auto& c : cases) {
    const ShortOnceGit git(c.first);
    ReleaseWait release_wait;
    release_wait.JobBegins();  // this query's own job
    if (c.another_job) release_wait.JobBegins();
    std::thread other_job([&] {
      if (!c.another_job) return;
      // Ends once the query waits for it.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      release_wait.JobEnds();
    });
    const VersionAnswer answer =
        QueryVersion(git, GitWorkTree{&directory, NativeFromAscii("/src"),
                                      std::chrono::milliseconds(5000), &release_wait});
    other_job.join();
    EXPECT_EQ(answer.version, ExpectedVersion(c.version)) << c.name;
    EXPECT_EQ(answer.runs_not_started, c.runs_not_started) << c.name;
    EXPECT_EQ(git.calls, c.calls) << c.name;
  }
}

}  // namespace
}  // namespace verstamp
