#include "git/work_tree_git.h"

namespace verstamp {

ChildResult RunGitInWorkTree(const GitRunner& git, const GitWorkTree& work_tree,
                             std::span<const std::string_view> arguments,
                             ErrorOutput error_output) {
  ChildRequest request;
  request.arguments = arguments;
  request.working_directory = work_tree.directory;
  request.extra_environment.push_back(NativeFromAscii("GIT_CEILING_DIRECTORIES=") +
                                      *work_tree.ceiling);
  request.error_output = error_output;
  request.time_limit = work_tree.time_limit;
  return RetryAfterRelease(
      work_tree.release_wait, [&] { return git.Run(request); },
      [](const ChildResult& result) {
        return result.status == ChildResult::Status::kNotStarted && result.exhausted;
      });
}

}  // namespace verstamp
