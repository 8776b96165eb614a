#include "git/git_safety.h"

namespace verstamp {

std::vector<std::string> GitSafetyArguments(std::string_view git_executable) {
  return {
      "-c", "core.fsmonitor=false",
      "-c", "core.hooksPath=" + std::string(git_executable),
      "-c", "hook.post-index-change.enabled=false",
      "-c", "protocol.allow=never",
  };
}

}  // namespace verstamp
