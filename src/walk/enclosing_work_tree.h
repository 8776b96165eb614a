#pragma once

#include <optional>

#include "platform/native_string.h"

namespace verstamp {

// The nearest directory above `root` that holds ".git": the working tree
// that `root` lies inside, as an absolute path; nothing when there is none
// or where the platform cannot tell where `root` is.
std::optional<NativeString> EnclosingWorkTree(const NativeString& root);

}  // namespace verstamp
