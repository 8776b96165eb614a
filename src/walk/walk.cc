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
  if (settings.threads == 0) {
    WalkSteps steps;
    PushEnterSteps(top, steps);
    WalkInOrder(std::move(steps), handlers, nullptr, nullptr);
  } else {
    ParallelWalk walk(settings, handlers);
    walk.WalkBelow(top);
  }
  if (settings.include_root && top->holds_git) {
    const FoundRepository found =
        FindRepository(std::shared_ptr<const Directory>(top, &top->opening.value()), root,
                       std::nullopt, nullptr, nullptr);
    handlers.stamp(found)();
  }
  return WalkSummary{.root_holds_git = top->holds_git};
}

}  // namespace verstamp
