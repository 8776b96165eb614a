#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verstamp {

// The value of one of this process's environment variables (UTF-8 on
// Windows); nothing when it is not set, an empty text when it is set empty.
std::optional<std::string> EnvironmentValue(std::string_view name);

}  // namespace verstamp
