#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string_view>

#include "platform/directory.h"
#include "platform/native_string.h"
#include "platform/process.h"
#include "platform/working_directory.h"
#include "util/release_wait.h"

namespace verstamp {

// Runs git; a seam so that the query's rules can be tested without a git.
class GitRunner {
 public:
  virtual ~GitRunner() = default;
  virtual ChildResult Run(const ChildRequest& request) const = 0;
};

// Where git is asked, and for how long.
struct GitWorkTree {
  const Directory* directory = nullptr;
  // The GIT_CEILING_DIRECTORIES entry for the repository directory's parent
  // (CeilingEntry): git must not look there or above for a repository when
  // the directory's own .git is none. Without one git is not run.
  std::optional<NativeString> ceiling;
  std::chrono::milliseconds time_limit{60'000};
  // What a git that could not be started for want of a descriptor or a
  // process waits on before it is started again; nothing: it is not.
  ReleaseWait* release_wait = nullptr;
  // Why the platform cannot start a program in the directory
  // (RefusalAsWorkingDirectory); with one git is not run.
  std::optional<WorkingDirectoryRefusal> refusal = std::nullopt;
};

// Runs git with `arguments` in the work tree, as every question verstamp
// asks git about one is run: in its held directory, under its ceiling
// (which it must have), within its time limit, and started again while it
// could not start for want of a descriptor or a process and another job
// gives some back.
ChildResult RunGitInWorkTree(const GitRunner& git, const GitWorkTree& work_tree,
                             std::span<const std::string_view> arguments, ErrorOutput error_output);

}  // namespace verstamp
