#pragma once

#include <cstddef>

namespace verstamp {

// How many processors this process may run on (at least 1): on Linux fewer
// than the machine's when it is bound to some (taskset, a cpuset).
std::size_t ProcessorCount();

// How many files, pipes and directories this process may hold open at once.
std::size_t OpenFileLimit();

// How many processes, threads included, this process's user may run at once
// (Linux: RLIMIT_NPROC, which does not hold root); no bound elsewhere.
std::size_t ProcessLimit();

}  // namespace verstamp
