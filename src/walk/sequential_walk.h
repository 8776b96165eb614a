#pragma once

#include "util/release_wait.h"
#include "walk/descriptor_budget.h"
#include "walk/walk.h"
#include "walk/walk_steps.h"

namespace verstamp {

// Takes the steps on the calling thread, stamping each repository as the
// walk comes past it and reporting at once: the walk on one thread whose
// order every walk keeps. Each directory opened is counted in `budget`,
// beyond its limit if need be, when there is one; `release_wait` is what a
// step short of descriptors or processes waits on, when jobs run beside it.
void WalkInOrder(WalkSteps steps, const WalkHandlers& handlers, ReleaseWait* release_wait,
                 DescriptorBudget* budget);

}  // namespace verstamp
