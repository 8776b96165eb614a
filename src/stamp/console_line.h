#pragma once

#include "platform/native_string.h"
#include "stamp/repository_outcome.h"

namespace verstamp {

// The console line of one repository: "git_ERROR" for each git that could
// not be started, then the version text or "git ERROR", the message of each
// header that failed (version.h first), "exclude ERROR" when the headers were
// not listed in the exclude file, "template FILE ERROR", "create FILE ERROR"
// or "write FILE ERROR" for each template that gave no file, a tab, the path
// and "\r\n".
NativeString ConsoleLine(const RepositoryOutcome& outcome);

// Whether that line shows an ERROR: a git that could not start, no version,
// a header that was not written, headers not listed in the exclude file, or
// a template that gave no file.
bool CarriesError(const RepositoryOutcome& outcome);

// Whether that line says anything besides the version and the path; with
// --quiet only such lines are shown.
bool CarriesMessage(const RepositoryOutcome& outcome);

}  // namespace verstamp
