#pragma once

#include <optional>
#include <string>

#include "git/work_tree_git.h"

namespace verstamp {

// Why describe --dirty may not refresh the index of a repository.
struct RefreshRefusal {
  enum class Kind {
    // `setting` names a filter program in the own configuration of the
    // repository or of `submodule`.
    kFilterSetting,
    // The filter programs that configuration sets cannot all be read.
    kFilterSettingsUnread,
    // The submodules the index of the repository or of `submodule` records,
    // or whether they are populated, cannot all be read.
    kSubmodulesUnread,
  };
  Kind kind = Kind::kFilterSetting;
  // The populated submodule it concerns, as a path from the work tree
  // ("lib/inner" for a submodule of the submodule "lib"); empty: the
  // repository itself.
  std::string submodule;
  std::string setting;

  friend bool operator==(const RefreshRefusal&, const RefreshRefusal&) = default;
};

struct RefreshCheck {
  std::optional<RefreshRefusal> refusal;
  // git could not be started, or did not finish, for a question on the way:
  // no answer either way.
  int runs_not_started = 0;
  bool timed_out = false;
};

// Whether the refresh of describe --dirty would run a filter program that
// the configuration of the repository, or of a populated submodule it
// records, names: git's refresh runs the repository's, and the `git status`
// it runs in each populated submodule (an entry of mode 160000 whose work
// tree directory holds a `.git`) runs that submodule's, for its own
// submodules too. git is asked only where a configuration file does not
// show at once that it sets none; the index is read directly, so a
// repository without submodules costs no git run.
RefreshCheck CheckRefreshFilters(const GitRunner& git, const GitWorkTree& work_tree);

}  // namespace verstamp
