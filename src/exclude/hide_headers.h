#pragma once

#include "git/version_query.h"

namespace verstamp {

// What became of listing the headers in a work tree's local exclude file.
enum class HideOutcome {
  kListed,     // the file lists both (it may have done so already)
  kNotListed,  // git named no exclude file, or it could not be read or
               // replaced; it is as it was
};

// Lists "/version.h" and "/version_mb.h" in the local exclude file of the
// work tree (the "info/exclude" git names for it), each once, keeping the
// file's other lines; the file is replaced whole, and only when a line is
// missing.
HideOutcome HideHeaders(const GitRunner& git, const GitWorkTree& work_tree);

}  // namespace verstamp
