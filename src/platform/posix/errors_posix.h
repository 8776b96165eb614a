#pragma once

#include <cerrno>

namespace verstamp {

// Whether a call failed only because no descriptor was left, to this process
// (EMFILE) or to the system (ENFILE): one may be free later.
inline bool IsOutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace verstamp
