#include "walk/walk_steps.h"

#include <utility>

namespace verstamp {
namespace {

bool WalkAwaitsRelease(ReleaseWait* release_wait) {
  return release_wait != nullptr && release_wait->WalkAwaitsRelease();
}

void Enter(const WalkStep& step, WalkSteps& steps, WalkSink& sink) {
  const DirectoryEntry& entry = step.parent->listing->subdirectories[step.index];
  auto directory = std::make_shared<WalkedDirectory>();
  directory->place = sink.TakeDescriptorPlace();
  directory->path = JoinPath(step.parent->path, entry.name);
  directory->opening = OpenSubdirectory(*step.parent->opening, entry.name);
  // Running jobs take descriptors too, and give them back when they end.
  while (IsExhausted(directory->opening) && WalkAwaitsRelease(sink.release_wait())) {
    directory->opening = OpenSubdirectory(*step.parent->opening, entry.name);
  }
  if (IsExhausted(directory->opening)) {
    sink.Unwalked(directory->path, directory->opening.error().reason);
  }
  if (!directory->opening) return;
  ListAndLook(*directory);
  while (IsExhausted(directory->listing) && WalkAwaitsRelease(sink.release_wait())) {
    ListAndLook(*directory);
  }
  const Result<Listing>& listing = directory->listing;
  if (IsExhausted(listing)) sink.Unwalked(directory->path, listing.error().reason);
  steps.push_back(WalkStep{WalkStep::Kind::kLeave, step.parent, step.index, directory, nullptr});
  if (listing) PushEnterSteps(directory, steps);
}

void Leave(const WalkStep& step, WalkSink& sink) {
  const std::shared_ptr<WalkedDirectory>& directory = step.directory;
  sink.Found(FindRepository(
      // Shares the walked directory: other threads may still be listing below it.
      std::shared_ptr<const Directory>(directory, &directory->opening.value()), directory->path,
      step.parent->listing->subdirectories[step.index].created, &step.parent->opening.value(),
      sink.release_wait()));
}

}  // namespace

void PushEnterSteps(const std::shared_ptr<WalkedDirectory>& directory, WalkSteps& steps) {
  for (std::size_t index = directory->listing->subdirectories.size(); index-- > 0;) {
    steps.push_back(WalkStep{WalkStep::Kind::kEnter, directory, index, nullptr, nullptr});
  }
}

void TakeSteps(WalkSteps steps, WalkSink& sink) {
  while (!steps.empty()) {
    const WalkStep step = std::move(steps.back());
    steps.pop_back();
    switch (step.kind) {
      case WalkStep::Kind::kEnter:
        Enter(step, steps, sink);
        sink.Entered(steps);
        break;
      case WalkStep::Kind::kLeave:
        if (step.directory->holds_git) Leave(step, sink);
        break;
      case WalkStep::Kind::kMoveOn:
        sink.MovedOn(step.next);
        break;
    }
  }
}

}  // namespace verstamp
