#pragma once

#include <string_view>

#include "platform/directory.h"

namespace verstamp {

// Whether the text of a git configuration file may set a filter program:
// it names a filter section, or includes another file, in any case of
// letters (section names are read so), comments included. A text that
// names neither sets none.
bool ConfigTextMayNameFilter(std::string_view text);

// Whether the repository's own configuration may set a filter program, as
// far as its files show without asking git: false only where its git
// directory (its `.git` directory, or the one its `.git` file names) has
// no commondir that takes its configuration elsewhere, and its config and
// config.worktree are missing or whole regular files with a text that
// names no filter and includes nothing. Anything else is left to git to
// answer.
bool OwnConfigMayNameFilter(const Directory& work_tree);

}  // namespace verstamp
