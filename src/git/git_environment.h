#pragma once

#include <array>
#include <string_view>

namespace verstamp {

// The variables removed from git's environment: those that make git work on
// some other repository than the one it stands in (what
// `git rev-parse --local-env-vars` lists), so that each repository describes
// itself, also when verstamp runs from a git hook; and the caller's ceiling
// directories, which verstamp sets itself for each repository.
inline constexpr std::array<std::string_view, 17> kGitVariablesRemoved = {
    "GIT_CEILING_DIRECTORIES",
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
