#include "git/refresh_filters.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "git/git_ceiling.h"
#include "git/git_directory.h"
#include "git/index_gitlinks.h"
#include "git/own_config_text.h"
#include "git/own_filter.h"
#include "platform/directory_path.h"
#include "platform/file.h"
#include "platform/working_directory.h"

namespace verstamp {
namespace {

// Larger than the index of any but the largest monorepos, which git reads
// whole too; a larger one (or shared index) is not read, and its
// submodules are unknown.
constexpr std::size_t kIndexByteLimit = std::size_t{64} << 20;
// Submodules within submodules, deeper than any project nests them.
constexpr int kNestingLimit = 16;

RefreshCheck Refused(RefreshRefusal::Kind kind, std::string submodule, std::string setting = {}) {
  RefreshCheck check;
  check.refusal = RefreshRefusal{kind, std::move(submodule), std::move(setting)};
  return check;
}

// What the repository's own configuration sets, asked of git where its
// files do not show at once that it sets no filter program.
RefreshCheck CheckOwnConfiguration(const GitRunner& git, const GitWorkTree& work_tree,
                                   const std::string& submodule) {
  RefreshCheck check;
  if (!OwnConfigMayNameFilter(*work_tree.directory)) return check;
  const ChildResult result =
      RunGitInWorkTree(git, work_tree, kFilterProgramsQuery, ErrorOutput::kDiscard);
  switch (result.status) {
    case ChildResult::Status::kNotStarted:
      ++check.runs_not_started;
      return check;
    case ChildResult::Status::kTimedOut:
      check.timed_out = true;
      return check;
    case ChildResult::Status::kFailed:  // none set: git config exits with 1
    case ChildResult::Status::kSucceeded:
      break;
  }
  const OwnFilter own =
      OwnFilterFromList(result.first_line, result.first_line.size() >= kFirstLineByteLimit);
  if (own.setting) return Refused(RefreshRefusal::Kind::kFilterSetting, submodule, *own.setting);
  if (own.unknown) return Refused(RefreshRefusal::Kind::kFilterSettingsUnread, submodule);
  return check;
}

// The gitlinks the repository's index records; a repository without a
// `.git` (gone since the walk found it) has none that git would look into.
IndexGitlinks ReadGitlinks(const Directory& work_tree) {
  if (!HasEntry(work_tree, NativeFromAscii(".git"))) return {};
  const Result<Directory> git_directory = OpenGitDirectory(work_tree);
  if (!git_directory) return UnknownGitlinks();
  const ExistingFile index =
      InspectFileToRead(*git_directory, NativeFromAscii("index"), kIndexByteLimit);
  switch (index.kind) {
    case ExistingFile::Kind::kMissing:
      return {};
    case ExistingFile::Kind::kRefused:
      return UnknownGitlinks();
    case ExistingFile::Kind::kReadable:
      break;
  }
  if (index.head.size() >= kIndexByteLimit) return UnknownGitlinks();
  IndexGitlinks gitlinks = GitlinksOfIndex(index.head);
  if (!gitlinks.shared_index) return gitlinks;
  const ExistingFile shared = InspectFileToRead(
      *git_directory, NativePathFromOutput(*gitlinks.shared_index), kIndexByteLimit);
  if (shared.kind != ExistingFile::Kind::kReadable || shared.head.size() >= kIndexByteLimit) {
    return UnknownGitlinks();
  }
  IndexGitlinks shared_gitlinks = GitlinksOfIndex(shared.head);
  if (shared_gitlinks.unknown || shared_gitlinks.shared_index) return UnknownGitlinks();
  gitlinks.paths.insert(gitlinks.paths.end(), shared_gitlinks.paths.begin(),
                        shared_gitlinks.paths.end());
  gitlinks.shared_index.reset();
  return gitlinks;
}

struct Populated {
  std::optional<Directory> directory;  // nothing: not populated
  std::optional<NativeString> parent_path;
  bool unknown = false;
};

// The submodule's work tree directory where it holds a `.git`, reached from
// the repository's one name at a time; a name that stands there but is no
// plain directory (a link, which git would follow) cannot be told.
Populated OpenPopulated(const Directory& work_tree, std::string_view path) {
  Populated found;
  const Directory* parent = &work_tree;
  Directory current;
  while (true) {
    const std::size_t slash = path.find('/');
    const NativeString name = NativePathFromOutput(path.substr(0, slash));
    Result<Directory> next = OpenSubdirectory(*parent, name);
    if (!next) {
      found.unknown = HasEntry(*parent, name);
      return found;
    }
    if (slash == std::string_view::npos) found.parent_path = AbsolutePath(*parent);
    current = std::move(*next);
    parent = &current;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (HasEntry(current, NativeFromAscii(".git"))) found.directory = std::move(current);
  return found;
}

RefreshCheck CheckRepository(const GitRunner& git, const GitWorkTree& work_tree,
                             const std::string& submodule, int nesting) {
  RefreshCheck check = CheckOwnConfiguration(git, work_tree, submodule);
  if (check.refusal || check.runs_not_started != 0 || check.timed_out) return check;
  const IndexGitlinks gitlinks = ReadGitlinks(*work_tree.directory);
  if (gitlinks.unknown || (!gitlinks.paths.empty() && nesting >= kNestingLimit)) {
    return Refused(RefreshRefusal::Kind::kSubmodulesUnread, submodule);
  }
  for (const std::string& path : gitlinks.paths) {
    std::string inner = submodule;
    if (!inner.empty()) inner.push_back('/');
    inner.append(path);
    Populated populated = OpenPopulated(*work_tree.directory, path);
    if (populated.unknown) return Refused(RefreshRefusal::Kind::kSubmodulesUnread, inner);
    if (!populated.directory) continue;
    const Directory& directory = *populated.directory;
    const GitWorkTree inner_tree{&directory, CeilingEntry(populated.parent_path, directory),
                                 work_tree.time_limit, work_tree.release_wait,
                                 RefusalAsWorkingDirectory(directory)};
    if (inner_tree.refusal || !inner_tree.ceiling) {
      return Refused(RefreshRefusal::Kind::kFilterSettingsUnread, inner);
    }
    check = CheckRepository(git, inner_tree, inner, nesting + 1);
    if (check.refusal || check.runs_not_started != 0 || check.timed_out) return check;
  }
  return check;
}

}  // namespace

RefreshCheck CheckRefreshFilters(const GitRunner& git, const GitWorkTree& work_tree) {
  return CheckRepository(git, work_tree, std::string(), 0);
}

}  // namespace verstamp
