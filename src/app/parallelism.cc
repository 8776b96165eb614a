#include "app/parallelism.h"

#include <algorithm>

namespace verstamp {
namespace {

// Descriptors one job holds at most: its repository's directory while it
// waits, and while git runs the two pipes from it, the child's ends of them
// until it has started and the wait for its exit (a pidfd), and a header
// being looked at or written.
constexpr std::size_t kPerJob = 7;
// The budget of directories each walking thread may hold on its way down
// before all but the earliest wait (see ParallelWalk): deep enough for most
// trees, small enough that eight fit in the usual 1,024.
constexpr std::size_t kPerWalkThread = 32;
// Left for what is open anyway: the standard streams, the root, the
// interrupt thread, the console, and a margin for the C library.
constexpr std::size_t kReserved = 64;
// Listing directories on one file system scales to about this many threads;
// more mostly wait for each other (bench/).
constexpr std::size_t kMaxWalkThreads = 8;
// Reports waiting for the ones before them hold no descriptor, only text.
constexpr std::size_t kWindow = 256;
// Processes one job takes of the user's: its thread and its git.
constexpr std::size_t kProcessesPerJob = 2;

}  // namespace

WalkSettings ChooseParallelism(std::optional<int> asked, const ParallelismLimits& limits) {
  const std::size_t spare = limits.descriptors > kReserved ? limits.descriptors - kReserved : 0;
  const std::size_t wanted = asked ? static_cast<std::size_t>(*asked) : limits.processors;
  // Half of the spare descriptors for the jobs, half for the walking
  // threads; and half of the user's processes for the jobs, the rest for
  // whatever else the user runs.
  const std::size_t by_descriptors = spare / (2 * kPerJob);
  const std::size_t by_processes = limits.processes / (2 * kProcessesPerJob);
  WalkSettings walk;
  walk.jobs = std::max<std::size_t>(1, std::min({wanted, by_descriptors, by_processes}));
  if (walk.jobs > 1) {
    const std::size_t left = spare - walk.jobs * kPerJob;
    walk.threads = std::clamp<std::size_t>(left / (2 * kPerWalkThread), 1,
                                           std::min(kMaxWalkThreads, walk.jobs));
    walk.window = kWindow;
    walk.descriptors = walk.threads * kPerWalkThread;
  }
  return walk;
}

}  // namespace verstamp
