#pragma once

#include <array>
#include <string_view>

namespace verstamp {

// The variables that make git work on some other repository than the one it
// stands in (those `git rev-parse --local-env-vars` lists). They are removed
// from git's environment so that each repository describes itself, also when
// the tool runs from a git hook.
inline constexpr std::array<std::string_view, 16> kGitRepositoryVariables = {
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
    "GIT_CONFIG",
    "GIT_CONFIG_PARAMETERS",
    "GIT_CONFIG_COUNT",
    "GIT_OBJECT_DIRECTORY",
    "GIT_DIR",
    "GIT_WORK_TREE",
    "GIT_IMPLICIT_WORK_TREE",
    "GIT_GRAFT_FILE",
    "GIT_INDEX_FILE",
    "GIT_NO_REPLACE_OBJECTS",
    "GIT_REPLACE_REF_BASE",
    "GIT_PREFIX",
    "GIT_INTERNAL_SUPER_PREFIX",
    "GIT_SHALLOW_FILE",
    "GIT_COMMON_DIR",
};

}  // namespace verstamp
