#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "framework/native_string.h"
#include "framework/process.h"
#include "framework/text.h"

namespace verstamp {

// Runs git in a work tree; a seam so that the query's rules can be tested
// without a git.
class GitRunner {
 public:
  virtual ~GitRunner() = default;
  virtual ChildResult Run(const NativeString& work_tree,
                          std::span<const std::string_view> arguments,
                          ErrorOutput error_output) const = 0;
};

// The git found once on the search path, run directly with an environment
// that cannot point it at another repository.
class SystemGit final : public GitRunner {
 public:
  SystemGit();
  ChildResult Run(const NativeString& work_tree, std::span<const std::string_view> arguments,
                  ErrorOutput error_output) const override;

 private:
  std::optional<Program> program_;
};

// The version text of the work tree: describe's long form, else the first
// seven characters of the commit hash, else empty. Appends "git_ERROR" to
// `console` for each git that could not be started.
Text QueryVersion(const GitRunner& git, const NativeString& work_tree, NativeString& console);

}  // namespace verstamp
