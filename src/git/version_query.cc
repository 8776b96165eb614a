#include "git/version_query.h"

#include <array>

#include "git/git_environment.h"
#include "git/version_line.h"

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kDescribe = {"describe", "--tags", "--long"};
constexpr std::array<std::string_view, 2> kRevParse = {"rev-parse", "HEAD"};

// The first line of a git that succeeded; nothing for one that failed, so
// that an error text on standard output never becomes a version.
std::optional<Text> ReadFirstLine(const GitRunner& git, const NativeString& work_tree,
                                  std::span<const std::string_view> arguments,
                                  ErrorOutput error_output, VersionAnswer& answer) {
  const ChildResult result = git.Run(work_tree, arguments, error_output);
  if (result.status == ChildResult::Status::kNotStarted) {
    ++answer.runs_not_started;
    return std::nullopt;
  }
  if (result.status != ChildResult::Status::kSucceeded || result.first_line.empty()) {
    return std::nullopt;
  }
  return VersionTextFromLine(result.first_line);
}

}  // namespace

SystemGit::SystemGit() {
  if (std::optional<NativeString> path = FindOnSearchPath("git")) {
    program_ = Program{std::move(*path), EnvironmentWithout(kGitRepositoryVariables)};
  }
}

ChildResult SystemGit::Run(const NativeString& work_tree,
                           std::span<const std::string_view> arguments,
                           ErrorOutput error_output) const {
  // No git on the search path is a command that ran and printed nothing.
  if (!program_) return ChildResult{ChildResult::Status::kFailed, {}};
  return RunProgram(*program_, arguments, work_tree, error_output);
}

VersionAnswer QueryVersion(const GitRunner& git, const NativeString& work_tree) {
  VersionAnswer answer;
  answer.version =
      ReadFirstLine(git, work_tree, kDescribe, ErrorOutput::kDiscard, answer).value_or(Text());
  if (answer.version.empty()) {
    // Without tags describe fails; the commit hash stands in. Its error
    // output reaches the console.
    if (std::optional<Text> hash =
            ReadFirstLine(git, work_tree, kRevParse, ErrorOutput::kInherit, answer)) {
      answer.version = AbbreviatedHash(*hash);
    }
  }
  return answer;
}

}  // namespace verstamp
