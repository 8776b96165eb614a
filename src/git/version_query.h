#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/git_query_failure.h"
#include "git/refresh_filters.h"
#include "git/work_tree_git.h"
#include "platform/failure.h"
#include "platform/native_string.h"
#include "platform/process.h"
#include "util/result.h"
#include "util/text.h"

namespace verstamp {

// The git found once on the search path, run directly with an environment
// that cannot point it at another repository, and with the switches that
// keep a repository's own configuration from running a program or reaching
// the network (git_safety.h) before every command.
// A git that would run inside a command interpreter is refused: the
// interpreter takes the programs it calls from its working directory, the
// repository being stamped, first.
class SystemGit final : public GitRunner {
 public:
  SystemGit();
  ChildResult Run(const ChildRequest& request) const override;
  // The git found on the search path and refused, if it was.
  const std::optional<NativeString>& refused() const { return refused_; }
  // Whether the search path holds no git at all.
  bool not_found() const { return !program_ && !refused_; }

 private:
  std::optional<Program> program_;
  std::vector<std::string> safety_arguments_;
  std::optional<NativeString> refused_;
};

// What describe is asked besides its long form of the nearest tag.
struct DescribeSettings {
  // Adds "-dirty" to the version when tracked files differ from HEAD.
  bool dirty = false;
  // describe's own options that choose the tag (--match=, --exclude=,
  // --first-parent), in the order the command line gave them.
  std::vector<std::string> tag_options;
};

// What VersionAnswer::version holds when git gave no version. It has no
// words of its own: what git wrote, and why it was not asked or not waited
// for, are in the answer's other fields.
inline Failure NoVersion() { return Failure{FailureKind::kRefused, {}}; }

// What asking git for a work tree's version came to.
struct VersionAnswer {
  // describe's long form, else the first seven characters of the commit
  // hash; never empty. NoVersion() when git gave neither.
  Result<Text> version = NoVersion();
  // How many git runs could not be started at all.
  int runs_not_started = 0;
  // Whether a git run was ended at the time limit.
  bool timed_out = false;
  // Whether git was not asked at all, for want of a ceiling.
  bool no_ceiling = false;
  // Why git was not asked at all when the platform cannot start it in the
  // directory.
  std::optional<WorkingDirectoryRefusal> refused_directory;
  // HEAD's full hash, when the answer needed it (an untagged repository);
  // nothing when git was not asked for it.
  std::optional<Text> commit;
  // What the commit hash query wrote to its error output, to be shown with
  // the repository's line.
  std::string git_errors;
  // Whether git said that HEAD names no commit (SaysNoCommit): a
  // repository with none yet.
  bool no_commit = false;
  // Why describe --dirty was not run: a filter program that the
  // configuration of the repository or of a populated submodule names.
  std::optional<RefreshRefusal> refresh_refusal;

  friend bool operator==(const VersionAnswer&, const VersionAnswer&) = default;
};

VersionAnswer QueryVersion(const GitRunner& git, const GitWorkTree& work_tree,
                           const DescribeSettings& describe = {});

// HEAD's full hash (40 or 64 hexadecimal digits), asked of git as
// QueryVersion asks it, one run more; or why git gave none. What it comes
// to is its own: it is never added to what QueryVersion answered.
BasicResult<Text, GitQueryFailure> QueryCommitHash(const GitRunner& git,
                                                   const GitWorkTree& work_tree);

// HEAD's committer time, in seconds since 1970 (--commit-time), asked of git
// as QueryVersion asks it, one run more; or why git gave none: not started,
// the time limit, a HEAD that names no commit or one that cannot be read
// (failed), or a line that is no time (unreadable).
BasicResult<std::int64_t, GitQueryFailure> QueryCommitTime(const GitRunner& git,
                                                           const GitWorkTree& work_tree);

}  // namespace verstamp
