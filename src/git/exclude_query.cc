#include "git/exclude_query.h"

#include <array>

namespace verstamp {
namespace {

constexpr std::array<std::string_view, 3> kExcludePath = {"rev-parse", "--git-path",
                                                          "info/exclude"};

bool IsSeparator(char c, bool backslash_separates) {
  return c == '/' || (backslash_separates && c == '\\');
}

// Takes the last name off `path` when it is `name` and stands after a
// separator (or alone); what is left keeps that separator.
bool TakeLastName(std::string_view& path, std::string_view name, bool backslash_separates) {
  if (!path.ends_with(name)) return false;
  path.remove_suffix(name.size());
  return path.empty() || IsSeparator(path.back(), backslash_separates);
}

}  // namespace

std::optional<std::string> ExcludeDirectoryFromLine(std::string_view first_line,
                                                    bool backslash_separates) {
  std::string_view path = first_line;
  if (!path.ends_with('\n')) return std::nullopt;
  path.remove_suffix(1);
  if (path.ends_with('\r')) path.remove_suffix(1);
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!TakeLastName(path, "exclude", backslash_separates) || path.empty()) return std::nullopt;
  path.remove_suffix(1);
  if (!TakeLastName(path, "info", backslash_separates)) return std::nullopt;
  if (path.empty()) return std::string(".");
  return std::string(path);
}

std::optional<std::string> QueryExcludeDirectory(const GitRunner& git,
                                                 const GitWorkTree& work_tree) {
  if (!work_tree.ceiling) return std::nullopt;
  ChildRequest request;
  request.arguments = kExcludePath;
  request.working_directory = work_tree.directory;
  request.extra_environment.push_back(NativeFromAscii("GIT_CEILING_DIRECTORIES=") +
                                      *work_tree.ceiling);
  request.time_limit = work_tree.time_limit;
  ChildResult result = git.Run(request);
  while (result.status == ChildResult::Status::kNotStarted && result.exhausted &&
         JobAwaitsRelease(work_tree.release_wait)) {
    result = git.Run(request);
  }
  if (result.status != ChildResult::Status::kSucceeded) return std::nullopt;
  return ExcludeDirectoryFromLine(result.first_line, kBackslashSeparates);
}

}  // namespace verstamp
