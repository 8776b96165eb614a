#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/native_string.h"
#include "platform/process.h"
#include "util/text.h"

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

// What asking git for a work tree's version came to.
struct VersionAnswer {
  // describe's long form, else the first seven characters of the commit
  // hash; empty when git gave neither.
  Text version;
  // How many git runs could not be started at all.
  int runs_not_started = 0;

  friend bool operator==(const VersionAnswer&, const VersionAnswer&) = default;
};

VersionAnswer QueryVersion(const GitRunner& git, const NativeString& work_tree);

}  // namespace verstamp
