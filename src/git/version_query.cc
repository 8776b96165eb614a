#include "git/version_query.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "git/describe_failure.h"
#include "git/git_environment.h"
#include "git/git_safety.h"
#include "git/refresh_filters.h"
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
// The mark of a modified tree, and the abbreviated hash (and the mark) where
// no tag describes HEAD, in the same run of describe.
constexpr std::array<std::string_view, 2> kDirtyOrHash = {"--dirty", "--always"};
constexpr TextView kDirtyMark = u"-dirty";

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

// The abbreviated hash that describe --always gives where no tag describes
// HEAD: hexadecimal digits alone, where a tag's long form always holds "-g".
bool IsHashOnly(TextView described) {
  if (described.ends_with(kDirtyMark)) described.remove_suffix(kDirtyMark.size());
  if (described.empty()) return false;
  for (const char16_t unit : described) {
    if ((unit < u'0' || unit > u'9') && (unit < u'a' || unit > u'f')) return false;
  }
  return true;
}

// Gives a hash-only answer the form of the hash fallback: the commit hash's
// first seven characters, and the mark. git abbreviates to core.abbrev,
// which may be shorter; then the full hash is asked for.
void ShortenHashOnlyAnswer(const GitRunner& git, const GitWorkTree& work_tree,
                           VersionAnswer& answer) {
  const Text described = *answer.version;
  if (!IsHashOnly(described)) return;
  const Text mark(described.ends_with(kDirtyMark) ? kDirtyMark : TextView());
  Text hash = described.substr(0, described.size() - mark.size());
  if (hash.size() < kAbbreviatedHashLength) {
    std::optional<Text> full =
        ReadFirstLine(git, work_tree, kRevParse, ErrorOutput::kCapture, answer);
    if (!full) {
      answer.version = NoVersion();
      return;
    }
    hash = std::move(*full);
    answer.commit = hash;
  }
  answer.version = AbbreviatedHash(hash) + mark;
}

// A query beyond the version as a message names it: "git rev-parse HEAD".
std::string CommandText(std::span<const std::string_view> arguments) {
  std::string text = "git";
  for (const std::string_view argument : arguments) text.append(" ").append(argument);
  return text;
}

GitQueryFailure Unreadable(std::span<const std::string_view> arguments) {
  return GitQueryFailure{GitQueryFailure::Kind::kUnreadable, CommandText(arguments), 0};
}

// The first line of a query beyond the version, or why git gave none. Its
// error output is not shown: the caller says what the missing answer costs.
BasicResult<Text, GitQueryFailure> AskFirstLine(const GitRunner& git, const GitWorkTree& work_tree,
                                                std::span<const std::string_view> arguments) {
  GitQueryFailure failure{GitQueryFailure::Kind::kNotStarted, CommandText(arguments), 0};
  if (!work_tree.ceiling) return failure;
  const ChildResult result = RunGitInWorkTree(git, work_tree, arguments, ErrorOutput::kDiscard);
  switch (result.status) {
    case ChildResult::Status::kNotStarted:
      return failure;
    case ChildResult::Status::kTimedOut:
      failure.kind = GitQueryFailure::Kind::kTimedOut;
      failure.time_limit_seconds =
          std::chrono::duration_cast<std::chrono::seconds>(work_tree.time_limit).count();
      return failure;
    case ChildResult::Status::kFailed:
      failure.kind = GitQueryFailure::Kind::kFailed;
      return failure;
    case ChildResult::Status::kSucceeded:
      break;
  }
  Text line = VersionTextFromLine(result.first_line);
  if (line.empty()) return Unreadable(arguments);
  return line;
}

// What rev-parse HEAD prints: SHA-1's 40 or SHA-256's 64 hexadecimal digits.
bool IsFullHash(TextView line) {
  if (line.size() != 40 && line.size() != 64) return false;
  return std::all_of(line.begin(), line.end(), [](char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f');
  });
}

}  // namespace

SystemGit::SystemGit() {
  std::optional<NativeString> path = FindOnSearchPath("git");
  if (!path) return;
  if (RunsInCommandInterpreter(*path)) {
    refused_ = std::move(path);
    return;
  }
  std::vector<std::string_view> removed(kGitVariablesRemoved.begin(), kGitVariablesRemoved.end());
  removed.insert(removed.end(), kGitVariablesReplaced.begin(), kGitVariablesReplaced.end());
  std::vector<NativeString> environment = EnvironmentWithout(removed);
  for (const std::string_view variable : kGitVariablesSet) {
    environment.push_back(NativeFromAscii(variable));
  }
  safety_arguments_ = GitSafetyArguments(ArgumentFromNative(*path));
  program_ = Program{std::move(*path), std::move(environment)};
}

ChildResult SystemGit::Run(const ChildRequest& request) const {
  // No git on the search path (or a refused one) is a command that ran and
  // printed nothing.
  if (!program_) return ChildResult{ChildResult::Status::kFailed, {}, {}};
  // The switches are git's own options, so they stand before the command.
  std::vector<std::string_view> arguments(safety_arguments_.begin(), safety_arguments_.end());
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  ChildRequest switched = request;
  switched.arguments = arguments;
  return RunProgram(*program_, switched);
}

namespace {

// Whether describe --dirty may refresh the index: not where the
// configuration of the repository or of a populated submodule names a
// filter program, which the refresh would run on a tracked file whose time
// has changed. Turning the filter off would change what git compares, so
// the repository gets no version.
bool MayRefresh(const GitRunner& git, const GitWorkTree& work_tree, VersionAnswer& answer) {
  const RefreshCheck check = CheckRefreshFilters(git, work_tree);
  answer.runs_not_started += check.runs_not_started;
  answer.timed_out = answer.timed_out || check.timed_out;
  answer.refresh_refusal = check.refusal;
  return !check.refusal && check.runs_not_started == 0 && !check.timed_out;
}

}  // namespace

VersionAnswer QueryVersion(const GitRunner& git, const GitWorkTree& work_tree,
                           const DescribeSettings& describe) {
  VersionAnswer answer;
  // Told rather than a missing ceiling: with one git could not run there
  // either.
  if (work_tree.refusal) {
    answer.refused_directory = work_tree.refusal;
    return answer;
  }
  if (!work_tree.ceiling) {
    answer.no_ceiling = true;
    return answer;
  }
  if (describe.dirty && !MayRefresh(git, work_tree, answer)) return answer;
  std::vector<std::string_view> arguments(kDescribe.begin(), kDescribe.end());
  if (describe.dirty) arguments.insert(arguments.end(), kDirtyOrHash.begin(), kDirtyOrHash.end());
  arguments.insert(arguments.end(), describe.tag_options.begin(), describe.tag_options.end());
  // Its error output is kept to tell git's "no tag" from other failures.
  const std::size_t errors_before = answer.git_errors.size();
  const int not_started_before = answer.runs_not_started;
  std::optional<Text> described =
      ReadFirstLine(git, work_tree, arguments, ErrorOutput::kCapture, answer);
  const std::string_view describe_errors =
      std::string_view(answer.git_errors).substr(errors_before);
  if (described) {
    if (describe.dirty) {
      // With --always a hash alone is describe's answer where it found no
      // tag; with a complaint beside it (an object of the history it could
      // not read), the tag may be there all the same.
      if (IsHashOnly(*described) && HoldsComplaint(describe_errors)) return answer;
      answer.version = std::move(*described);
      ShortenHashOnlyAnswer(git, work_tree, answer);
      return answer;
    }
    // What a describe that found its tag says besides is no news.
    answer.git_errors.resize(errors_before);
    answer.version = std::move(*described);
    return answer;
  }
  // A git that did not finish is not asked again: the second query would
  // most likely hang the same way, doubling the wait.
  if (answer.timed_out) return answer;
  // With --always describe fails only when HEAD cannot be described at all,
  // and says why; a commit hash alone could not say whether the tree is
  // modified.
  if (describe.dirty) {
    answer.no_commit = SaysNoCommit(describe_errors);
    return answer;
  }
  // The hash stands in only where git says that no tag describes HEAD;
  // any other failure gives no version, and what git said is shown. A
  // describe that could not be started said nothing: the hash is asked for
  // as before, and the line shows git_ERROR.
  const bool describe_ran = answer.runs_not_started == not_started_before;
  if (describe_ran && !SaysNoTag(describe_errors)) return answer;
  answer.git_errors.resize(errors_before);
  // The commit hash's error output is shown with the repository's line.
  if (const std::optional<Text> hash =
          ReadFirstLine(git, work_tree, kRevParse, ErrorOutput::kCapture, answer)) {
    answer.version = AbbreviatedHash(*hash);
    answer.commit = *hash;
  } else {
    answer.no_commit = SaysNoCommit(std::string_view(answer.git_errors).substr(errors_before));
  }
  return answer;
}

BasicResult<Text, GitQueryFailure> QueryCommitHash(const GitRunner& git,
                                                   const GitWorkTree& work_tree) {
  BasicResult<Text, GitQueryFailure> line = AskFirstLine(git, work_tree, kRevParse);
  if (line && !IsFullHash(*line)) return Unreadable(kRevParse);
  return line;
}

BasicResult<std::int64_t, GitQueryFailure> QueryCommitTime(const GitRunner& git,
                                                           const GitWorkTree& work_tree) {
  const BasicResult<Text, GitQueryFailure> line = AskFirstLine(git, work_tree, kCommitTime);
  if (!line) return line.error();
  const std::optional<std::int64_t> seconds = ParseEpochSeconds(EncodeUtf8(*line));
  if (!seconds) return Unreadable(kCommitTime);
  return *seconds;
}

}  // namespace verstamp
