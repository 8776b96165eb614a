#include "git/exclude_query.h"

#include <array>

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
  if (!work_tree.ceiling) return NoExcludeFile();
  const ChildResult result = RunGitInWorkTree(git, work_tree, kExcludePath, ErrorOutput::kDiscard);
  if (result.status == ChildResult::Status::kNotStarted && result.exhausted) {
    return NoExcludeFile(FailureKind::kExhausted);
  }
  if (result.status != ChildResult::Status::kSucceeded) return NoExcludeFile();
  return ExcludeDirectoryFromLine(result.first_line, kBackslashSeparates);
}

}  // namespace verstamp
