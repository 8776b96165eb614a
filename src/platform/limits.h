#pragma once

#include <cstddef>

namespace verstamp {

// How many processors the machine has (at least 1).
std::size_t ProcessorCount();

// How many files, pipes and directories this process may hold open at once.
std::size_t OpenFileLimit();

}  // namespace verstamp
