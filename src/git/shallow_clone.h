#pragma once

#include "platform/directory.h"

namespace verstamp {

// Whether the work tree's repository is a shallow clone, as far as its
// files show without asking git: its git directory (its `.git` directory,
// or the one its `.git` file names), or the common directory its
// `commondir` names (a linked worktree's), holds git's `shallow` file, the
// list of commits whose parents were not fetched. Read only where the
// commit hash stands in for a version, so that an ordinary tagged
// repository costs nothing more.
bool IsShallowClone(const Directory& work_tree);

}  // namespace verstamp
