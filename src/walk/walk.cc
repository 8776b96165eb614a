#include "walk/walk.h"

#include <memory>
#include <optional>

#include "walk/parallel_walk.h"
#include "walk/sequential_walk.h"
#include "walk/walk_steps.h"
#include "walk/walked_directory.h"

namespace verstamp {

Result<WalkSummary> WalkTree(const NativeString& root, const WalkSettings& settings,
                             const WalkHandlers& handlers) {
  auto top = std::make_shared<WalkedDirectory>();
  top->path = root;
  top->opening = OpenRootDirectory(root);
  if (!top->opening) return top->opening.error();
  ListAndLook(*top);
  if (!top->listing) return top->listing.error();
  const WalkScope scope{.root_length = root.size(), .prune = &settings.prune};
  if (settings.threads == 0) {
    WalkSteps steps;
    PushEnterSteps(top, steps, scope);
    WalkInOrder(std::move(steps), scope, handlers, nullptr, nullptr);
  } else {
    ParallelWalk walk(settings, scope, handlers);
    walk.WalkBelow(top);
  }
  const auto& stamp_root = top->holds_git ? handlers.stamp : handlers.stamp_root_without_git;
  if (settings.include_root && stamp_root) {
    const FoundRepository found =
        FindRepository(std::shared_ptr<const Directory>(top, &top->opening.value()), root,
                       std::nullopt, nullptr, nullptr);
    stamp_root(found)();
  }
  return WalkSummary{.root_holds_git = top->holds_git};
}

}  // namespace verstamp
