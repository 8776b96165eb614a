#include "walk/walk.h"

#include <memory>

#include "walk/parallel_walk.h"

namespace verstamp {

std::optional<NativeString> WalkTree(const NativeString& root, const WalkSettings& settings,
                                     const WalkHandlers& handlers) {
  auto top = std::make_shared<WalkedDirectory>();
  top->path = root;
  top->opening = OpenRootDirectory(root);
  if (top->opening.status != DirectoryOpening::Status::kOpened) return top->opening.failure;
  ListAndLook(*top);
  if (top->listing.failure) return top->listing.failure;
  {
    ParallelWalk walk(settings, handlers);
    walk.WalkBelow(top);
  }
  if (settings.include_root && top->holds_git) {
    std::optional<NativeString> ceiling = AbsolutePath(top->opening.directory);
    if (ceiling) ceiling = JoinPath(*ceiling, NativeFromAscii(".."));
    const FoundRepository found{std::shared_ptr<const Directory>(top, &top->opening.directory),
                                root, std::nullopt, std::move(ceiling)};
    handlers.report(WalkReport{handlers.stamp(found), {}, {}});
  }
  return std::nullopt;
}

}  // namespace verstamp
