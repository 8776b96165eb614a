#pragma once

#include "framework/directory.h"
#include "framework/native_string.h"
#include "version/version_query.h"

namespace verstamp {

// Stamps one repository: asks git for its version, writes both headers and
// returns its console line, ended by a tab, its path and "\r\n". Depends on no
// process-wide state, so repositories could be handled side by side.
NativeString ProcessRepository(const NativeString& parent, const DirectoryEntry& entry,
                               const GitRunner& git);

}  // namespace verstamp
