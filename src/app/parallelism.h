#pragma once

#include <cstddef>
#include <optional>

#include "walk/walk.h"

namespace verstamp {

// What the machine and the process's limits allow.
struct ParallelismLimits {
  std::size_t processors = 1;   // this process may run on
  std::size_t descriptors = 0;  // it may hold open at once (ulimit -n)
  std::size_t processes = 0;    // its user may run at once (ulimit -u), threads included
};

// How many repositories are stamped at once (`asked`, else one per
// processor) and how many threads walk, within what the limits leave: a
// pure rule, so that each number's reason can be tested.
WalkSettings ChooseParallelism(std::optional<int> asked, const ParallelismLimits& limits);

}  // namespace verstamp
