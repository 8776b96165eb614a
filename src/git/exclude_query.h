#pragma once

#include <string>
#include <string_view>

#include "git/work_tree_git.h"
#include "platform/failure.h"

namespace verstamp {

// Whether "\" separates the names of a path git prints, as "/" does
// everywhere: on Windows only.
#ifdef _WIN32
inline constexpr bool kBackslashSeparates = true;
#else
inline constexpr bool kBackslashSeparates = false;
#endif

// The directory that holds "info/exclude", from the first line git printed
// for `git rev-parse --git-path info/exclude` (its line end included):
// what stands before "info" and "exclude", the last two names, with the
// separator after it ("." for a line that holds only those two). Refused,
// without words, for a line that was cut short (no line end), holds a NUL,
// or does not end in those two names.
Result<std::string> ExcludeDirectoryFromLine(std::string_view first_line, bool backslash_separates);

// Asks git (RunGitInWorkTree) where the work tree's local exclude file is:
// for a linked worktree it lies in the main repository's git directory, for a
// submodule in its superproject's. Returns the directory that holds
// "info/exclude" as git printed it: absolute, or relative to the work tree's
// directory. A failure that says why when git gave no such answer or was not
// asked (no ceiling), with git's own first line of complaint where it wrote
// one: exhausted when git could not be started for want of a descriptor or
// a process, refused otherwise.
Result<std::string> QueryExcludeDirectory(const GitRunner& git, const GitWorkTree& work_tree);

}  // namespace verstamp
