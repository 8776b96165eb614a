#include "walk/walk.h"

#include <memory>
#include <optional>

#include "walk/parallel_walk.h"

namespace verstamp {

Result<void> WalkTree(const NativeString& root, const WalkSettings& settings,
                      const WalkHandlers& handlers) {
  auto top = std::make_shared<WalkedDirectory>();
  top->path = root;
  top->opening = OpenRootDirectory(root);
  if (!top->opening) return top->opening.error();
  ListAndLook(*top);
  if (!top->listing) return top->listing.error();
  {
    ParallelWalk walk(settings, handlers);
    walk.WalkBelow(top);
  }
  if (settings.include_root && top->holds_git) {
    const FoundRepository found =
        FindRepository(std::shared_ptr<const Directory>(top, &top->opening.value()), root,
                       std::nullopt, nullptr, nullptr);
    handlers.stamp(found)();
  }
  return {};
}

}  // namespace verstamp
