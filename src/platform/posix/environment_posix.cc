#include <cstdlib>
#include <string>

#include "platform/environment.h"

namespace verstamp {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  // verstamp never changes its environment, so no setenv can race this.
  const char* value = std::getenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe)
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace verstamp
