#pragma once

#include "git/work_tree_git.h"
#include "platform/failure.h"

namespace verstamp {

// Lists "/version.h" and "/version_mb.h" in the local exclude file of the
// work tree (the "info/exclude" git names for it), each once, keeping the
// file's other lines; the file is replaced whole, and only when a line is
// missing. Success when the file lists both (it may have done so already);
// a failure when git named no exclude file or it could not be read or
// replaced, and it is then as it was.
Result<void> HideHeaders(const GitRunner& git, const GitWorkTree& work_tree);

}  // namespace verstamp
