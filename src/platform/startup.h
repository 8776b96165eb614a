#pragma once

#include "platform/failure.h"

namespace verstamp {

// Whatever the process needs before it does any work. When it fails, the
// reason names what failed, to be shown as a fatal error before the process
// ends with status 1.
Result<void> StartPlatform();

}  // namespace verstamp
