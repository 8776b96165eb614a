#include "git/exclude_query.h"

#include <array>

#include "platform/console.h"
#include "util/utf8.h"

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kExcludePath = {"rev-parse", "--git-path",
                                                          "info/exclude"};

bool IsSeparator(char c, bool backslash_separates) {
  return c == '/' || (backslash_separates && c == '\\');
}

// What git's answer comes to when it names no exclude file: it has no words
// of its own, as NoVersion() has none.
Failure NoExcludeFile(FailureKind kind = FailureKind::kRefused) { return Failure{kind, {}}; }

Failure Unanswered(std::string_view why, FailureKind kind = FailureKind::kRefused) {
  return Failure{kind, NativeFromAscii(why)};
}

// git's first line of complaint, where it wrote one, after `why`.
Failure GitFailed(std::string_view why, std::string_view error_output) {
  Failure failure = Unanswered(why);
  std::string_view line = error_output.substr(0, error_output.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (!line.empty()) failure.reason += NativeFromAscii(": ") + ConsoleTextOf(DecodeUtf8(line));
  return failure;
}

// Takes the last name off `path` when it is `name` and stands after a
// separator (or alone); what is left keeps that separator.
bool TakeLastName(std::string_view& path, std::string_view name, bool backslash_separates) {
  if (!path.ends_with(name)) return false;
  path.remove_suffix(name.size());
  return path.empty() || IsSeparator(path.back(), backslash_separates);
}

}  // namespace

Result<std::string> ExcludeDirectoryFromLine(std::string_view first_line,
                                             bool backslash_separates) {
  std::string_view path = first_line;
  if (!path.ends_with('\n')) return NoExcludeFile();
  path.remove_suffix(1);
  if (path.ends_with('\r')) path.remove_suffix(1);
  if (path.find('\0') != std::string_view::npos) return NoExcludeFile();
  if (!TakeLastName(path, "exclude", backslash_separates) || path.empty()) return NoExcludeFile();
  path.remove_suffix(1);
  if (!TakeLastName(path, "info", backslash_separates)) return NoExcludeFile();
  if (path.empty()) return std::string(".");
  return std::string(path);
}

Result<std::string> QueryExcludeDirectory(const GitRunner& git, const GitWorkTree& work_tree) {
  if (!work_tree.ceiling) return Unanswered("git is not run here: no ceiling");
  const ChildResult result = RunGitInWorkTree(git, work_tree, kExcludePath, ErrorOutput::kCapture);
  switch (result.status) {
    case ChildResult::Status::kNotStarted:
      return result.exhausted
                 ? Unanswered("git could not be started: no descriptor or process left",
                              FailureKind::kExhausted)
                 : Unanswered("git could not be started");
    case ChildResult::Status::kTimedOut:
      return Unanswered("git rev-parse --git-path info/exclude did not finish in time");
    case ChildResult::Status::kFailed:
      return GitFailed("git rev-parse --git-path info/exclude failed", result.error_output);
    case ChildResult::Status::kSucceeded:
      break;
  }
  Result<std::string> directory = ExcludeDirectoryFromLine(result.first_line, kBackslashSeparates);
  if (!directory) return Unanswered("git named no info/exclude file");
  return directory;
}

}  // namespace verstamp
