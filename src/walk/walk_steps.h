#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/native_string.h"
#include "util/release_wait.h"
#include "walk/descriptor_budget.h"
#include "walk/found_repository.h"
#include "walk/walked_directory.h"

namespace verstamp {

struct ReportSegment;

// One step of the depth-first walk. The steps still to take are a stack:
// the next one is at the back, the last in the walk's order at the front.
struct WalkStep {
  enum class Kind {
    kEnter,   // open and list subdirectory `index` of `parent`
    kLeave,   // after the subtree of `directory`, subdirectory `index` of `parent`
    kMoveOn,  // what comes after is reported to `next` (a walk on several threads)
  };
  Kind kind = Kind::kEnter;
  std::shared_ptr<WalkedDirectory> parent;
  std::size_t index = 0;
  std::shared_ptr<WalkedDirectory> directory;
  ReportSegment* next = nullptr;
};
using WalkSteps = std::vector<WalkStep>;

// The steps that enter each subdirectory of `directory`, the first on top.
void PushEnterSteps(const std::shared_ptr<WalkedDirectory>& directory, WalkSteps& steps);

// What the walk does with what its steps find; a walk on one thread and a
// walking thread of a parallel walk differ only in this.
class WalkSink {
 public:
  virtual ~WalkSink() = default;
  // Before a directory is opened: its place among the directories held open.
  virtual DescriptorPlace TakeDescriptorPlace() = 0;
  // A directory that could not be opened or listed for want of a
  // descriptor or handle; its subtree is not walked.
  virtual void Unwalked(const NativeString& path, const NativeString& reason) = 0;
  // A repository, once the walk has come past its subtree.
  virtual void Found(FoundRepository found) = 0;
  // After a directory was entered, with the steps still to take.
  virtual void Entered(WalkSteps& steps) = 0;
  // At a kMoveOn step.
  virtual void MovedOn(ReportSegment* next) = 0;
  // What a step short of descriptors or processes waits on; nothing: it
  // fails at once.
  virtual ReleaseWait* release_wait() = 0;
};

// Takes the steps one after another until none is left.
void TakeSteps(WalkSteps steps, WalkSink& sink);

}  // namespace verstamp
