#pragma once

#include "git/version_query.h"
#include "platform/directory.h"
#include "platform/native_string.h"
#include "walk/repository_outcome.h"

namespace verstamp {

// Stamps one repository: asks git for its version and writes both headers.
// Depends on no process-wide state, so repositories can be handled side by
// side.
RepositoryOutcome StampRepository(const NativeString& parent, const DirectoryEntry& entry,
                                  const GitRunner& git);

}  // namespace verstamp
