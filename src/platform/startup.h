#pragma once

#include <optional>
#include <string_view>

namespace verstamp {

// Whatever the process needs before it does any work. Nothing when the
// process is ready; else the fatal message to print before ending with
// status 1, naming what failed.
std::optional<std::string_view> StartPlatform();

}  // namespace verstamp
