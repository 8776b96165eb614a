#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace verstamp {

// The question that lists the filter drivers' programs git's refresh of the
// index would run (for describe --dirty), with the scope of the file each
// is set in: "SCOPE\0NAME\0" for each, none with a line feed, so that the
// whole list comes as the first line of git's output.
inline constexpr std::array<std::string_view, 7> kFilterProgramsQuery = {
    "config",
    "--includes",
    "--show-scope",
    "--name-only",
    "-z",
    "--get-regexp",
    "^filter\\..*\\.(clean|process)$",
};

// What that list says of the repository's own configuration (its
// config, config.worktree and the files they include).
struct OwnFilter {
  // The first setting there that names a filter program.
  std::optional<std::string> setting;
  // The list was cut before its end, with none found: what follows is not
  // known.
  bool unknown = false;
};

// Reads git's answer to kFilterProgramsQuery; `cut` says that the answer
// was cut at the first line's limit.
OwnFilter OwnFilterFromList(std::string_view list, bool cut);

}  // namespace verstamp
