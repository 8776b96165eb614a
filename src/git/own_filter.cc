#include "git/own_filter.h"

namespace verstamp {
namespace {

// The scopes of the repository's own files; "system", "global" and
// "command" are the user's and verstamp's.
bool IsRepositoryScope(std::string_view scope) { return scope == "local" || scope == "worktree"; }

}  // namespace

OwnFilter OwnFilterFromList(std::string_view list, bool cut) {
  while (true) {
    const std::size_t scope_end = list.find('\0');
    if (scope_end == std::string_view::npos) break;
    const std::size_t name_end = list.find('\0', scope_end + 1);
    if (name_end == std::string_view::npos) break;
    if (IsRepositoryScope(list.substr(0, scope_end))) {
      return OwnFilter{std::string(list.substr(scope_end + 1, name_end - scope_end - 1)), false};
    }
    list.remove_prefix(name_end + 1);
  }
  return OwnFilter{std::nullopt, cut};
}

}  // namespace verstamp
