#include "git/exclude_query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace verstamp {
namespace {

// The directory a result holds; nothing for a failure, which is a refusal
// without words.
std::optional<std::string> DirectoryOf(const Result<std::string>& result) {
  if (result) return *result;
  EXPECT_EQ(result.error(), (Failure{FailureKind::kRefused, {}}));
  return std::nullopt;
}

struct LineCase {
  const char* what;
  std::string_view line;
  bool backslash_separates;
  std::optional<std::string> directory;
};

TEST(ExcludeDirectoryFromLine, OnlyAnInfoExcludePathThatEndsInItsLine) {
  using std::nullopt;
  const LineCase cases[] = {
      {"repository's own git directory", ".git/info/exclude\n", false, ".git/"},
      {"submodule, absolute", "/src/super/.git/modules/sub/info/exclude\n", false,
       "/src/super/.git/modules/sub/"},
      {"CRLF line end", ".git/info/exclude\r\n", false, ".git/"},
      {"git directory at the root", "/info/exclude\n", false, "/"},
      {"the working directory is the git directory", "info/exclude\n", false, "."},
      {"Windows drive path", "C:/src/app/.git/info/exclude\n", true, "C:/src/app/.git/"},
      {"Windows backslashes", "C:\\src\\.git\\info\\exclude\r\n", true, "C:\\src\\.git\\"},
      {"a backslash is a name's byte on POSIX", "a\\info\\exclude\n", false, nullopt},
      {"cut short: no line end", ".git/info/exclude", false, nullopt},
      {"empty", "", false, nullopt},
      {"a NUL", ".git\0x/info/exclude\n", false, nullopt},
      {"another file", ".git/info/attributes\n", false, nullopt},
      {"another directory", ".git/hooks/exclude\n", false, nullopt},
      {"a longer name ending in info", ".git/xinfo/exclude\n", false, nullopt},
      {"a longer name ending in exclude", ".git/info/myexclude\n", false, nullopt},
      {"exclude alone", "exclude\n", false, nullopt},
      {"a trailing separator", ".git/info/exclude/\n", false, nullopt},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(DirectoryOf(ExcludeDirectoryFromLine(c.line, c.backslash_separates)), c.directory)
        << c.what;
  }
}

// Answers every call with one result and records what it was asked.
class ScriptedGit final : public GitRunner {
 public:
  explicit ScriptedGit(ChildResult result) : result_(std::move(result)) {}

  ChildResult Run(const ChildRequest& request) const override {
    std::string call;
    for (const std::string_view argument : request.arguments) call.append(argument).append(" ");
    for (const NativeString& variable : request.extra_environment) {
      call.append(variable.begin(), variable.end());
    }
    calls.push_back(call);
    return result_;
  }

  mutable std::vector<std::string> calls;

 private:
  ChildResult result_;
};

struct QueryCase {
  const char* what;
  ChildResult result;
  std::optional<std::string> directory;
  // Why there is none, as standard error shows it after "exclude".
  std::string_view reason;
  FailureKind failure = FailureKind::kRefused;
};

// The directory a query's result holds; nothing for a failure, whose kind
// and words must be `c`'s.
std::optional<std::string> QueriedDirectory(const Result<std::string>& result, const QueryCase& c) {
  if (result) return *result;
  EXPECT_EQ(result.error(), (Failure{c.failure, NativeFromAscii(c.reason)})) << c.what;
  return std::nullopt;
}

ChildResult Exhausted() {
  ChildResult result{ChildResult::Status::kNotStarted, {}, {}};
  result.exhausted = true;
  return result;
}

TEST(QueryExcludeDirectory, AsksGitOnceUnderTheCeiling) {
  using Status = ChildResult::Status;
  const QueryCase cases[] = {
      {"answered", {Status::kSucceeded, ".git/info/exclude\n", {}}, ".git/", ""},
      {"failed, saying why",
       {Status::kFailed, ".git/info/exclude\n", "fatal: not a git repository\r\nhint: x\n"},
       std::nullopt,
       "git rev-parse --git-path info/exclude failed: fatal: not a git repository"},
      {"failed without a word",
       {Status::kFailed, {}, {}},
       std::nullopt,
       "git rev-parse --git-path info/exclude failed"},
      {"timed out",
       {Status::kTimedOut, ".git/info/exclude\n", {}},
       std::nullopt,
       "git rev-parse --git-path info/exclude did not finish in time"},
      {"not started", {Status::kNotStarted, {}, {}}, std::nullopt, "git could not be started"},
      {"not started for want of a process", Exhausted(), std::nullopt,
       "git could not be started: no descriptor or process left", FailureKind::kExhausted},
      {"answered something else",
       {Status::kSucceeded, "fatal: no\n", {}},
       std::nullopt,
       "git named no info/exclude file"},
  };
  for (const QueryCase& c : cases) {
    const ScriptedGit git(c.result);
    const Directory directory;
    const GitWorkTree work_tree{&directory, NativeFromAscii("/src"), std::chrono::seconds(5),
                                nullptr};
    EXPECT_EQ(QueriedDirectory(QueryExcludeDirectory(git, work_tree), c), c.directory) << c.what;
    EXPECT_EQ(
        git.calls,
        std::vector<std::string>{"rev-parse --git-path info/exclude GIT_CEILING_DIRECTORIES=/src"})
        << c.what;
  }
}

TEST(QueryExcludeDirectory, NotAskedWithoutACeiling) {
  const ScriptedGit git({ChildResult::Status::kSucceeded, ".git/info/exclude\n", {}});
  const Directory directory;
  const QueryCase c{"no ceiling", {}, std::nullopt, "git is not run here: no ceiling"};
  EXPECT_EQ(QueriedDirectory(QueryExcludeDirectory(git, GitWorkTree{&directory, std::nullopt}), c),
            std::nullopt);
  EXPECT_TRUE(git.calls.empty());
}

}  // namespace
}  // namespace verstamp
