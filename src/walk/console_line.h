#pragma once

#include "platform/native_string.h"
#include "walk/repository_outcome.h"

namespace verstamp {

// The console line of one repository: "git_ERROR" for each git that could
// not be started, then the version text or "git ERROR", the message of each
// header that failed (version.h first), a tab, the path and "\r\n".
NativeString ConsoleLine(const RepositoryOutcome& outcome);

}  // namespace verstamp
