#include "git/version_query.h"

#include <array>

#include "git/git_environment.h"
#include "git/version_line.h"
#include "util/epoch_seconds.h"
#include "util/utf8.h"

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kDescribe = {"describe", "--tags", "--long"};
constexpr std::array<std::string_view, 2> kRevParse = {"rev-parse", "HEAD"};
// No signature check: with log.showSignature set, gpg's report would stand
// on standard output before the time.
constexpr std::array<std::string_view, 5> kCommitTime = {"log", "-1", "--no-show-signature",
                                                         "--format=%ct", "HEAD"};

// The first line of a git that succeeded; nothing for one that failed, so
// that an error text on standard output never becomes a version, and
// nothing for a line that holds no text.
std::optional<Text> ReadFirstLine(const GitRunner& git, const GitWorkTree& work_tree,
                                  std::span<const std::string_view> arguments,
                                  ErrorOutput error_output, VersionAnswer& answer) {
  const ChildResult result = RunGitInWorkTree(git, work_tree, arguments, error_output);
  answer.git_errors += result.error_output;
  switch (result.status) {
    case ChildResult::Status::kNotStarted:
      ++answer.runs_not_started;
      return std::nullopt;
    case ChildResult::Status::kTimedOut:
      answer.timed_out = true;
      return std::nullopt;
    case ChildResult::Status::kFailed:
      return std::nullopt;
    case ChildResult::Status::kSucceeded:
      break;
  }
  Text line = VersionTextFromLine(result.first_line);
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace

SystemGit::SystemGit() {
  std::optional<NativeString> path = FindOnSearchPath("git");
  if (!path) return;
  if (RunsInCommandInterpreter(*path)) {
    refused_ = std::move(path);
    return;
  }
  program_ = Program{std::move(*path), EnvironmentWithout(kGitVariablesRemoved)};
}

ChildResult SystemGit::Run(const ChildRequest& request) const {
  // No git on the search path (or a refused one) is a command that ran and
  // printed nothing.
  if (!program_) return ChildResult{ChildResult::Status::kFailed, {}, {}};
  return RunProgram(*program_, request);
}

VersionAnswer QueryVersion(const GitRunner& git, const GitWorkTree& work_tree) {
  VersionAnswer answer;
  if (!work_tree.ceiling) {
    answer.no_ceiling = true;
    return answer;
  }
  if (std::optional<Text> described =
          ReadFirstLine(git, work_tree, kDescribe, ErrorOutput::kDiscard, answer)) {
    answer.version = std::move(*described);
    return answer;
  }
  // A git that did not finish is not asked again: the second query would
  // most likely hang the same way, doubling the wait.
  if (answer.timed_out) return answer;
  // Without tags describe fails; the commit hash stands in. Its error
  // output is shown with the repository's line.
  if (const std::optional<Text> hash =
          ReadFirstLine(git, work_tree, kRevParse, ErrorOutput::kCapture, answer)) {
    answer.version = AbbreviatedHash(*hash);
  }
  return answer;
}

std::optional<std::int64_t> QueryCommitTime(const GitRunner& git, const GitWorkTree& work_tree,
                                            VersionAnswer& answer) {
  if (!work_tree.ceiling) return std::nullopt;
  const std::optional<Text> line =
      ReadFirstLine(git, work_tree, kCommitTime, ErrorOutput::kDiscard, answer);
  if (!line) return std::nullopt;
  return ParseEpochSeconds(EncodeUtf8(*line));
}

}  // namespace verstamp
