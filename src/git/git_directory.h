#pragma once

#include "platform/directory.h"
#include "platform/failure.h"

namespace verstamp {

// The work tree's git directory as git finds it there: its `.git`
// directory, or the directory its `.git` file names ("gitdir: PATH",
// relative to the work tree or absolute). A `.git` link, or a file that
// names no directory, is refused.
Result<Directory> OpenGitDirectory(const Directory& work_tree);

}  // namespace verstamp
