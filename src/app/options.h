#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/native_string.h"
#include "templates/template_path.h"
#include "util/name_pattern.h"
#include "util/text.h"

namespace verstamp {

// What the command line asks for.
struct Options {
  NativeString root;
  bool include_root = false;
  bool strict = false;
  bool rebuild_on_change = false;
  // The date and time lines from each repository's HEAD commit.
  bool commit_time = false;
  // With include_root, what a root that holds no ".git" is stamped as; never
  // empty.
  std::optional<Text> fallback;
  bool hide_headers = false;
  // No console line for a repository stamped without a message.
  bool quiet = false;
  // Directories that are neither walked nor stamped (--prune), each pattern
  // read with the platform's rules for names.
  std::vector<NamePattern> prune;
  // Whether a modified tree's version ends in "-dirty" (--dirty).
  bool dirty = false;
  // git describe's own options that choose the tag, as git is given them
  // ("--match=PATTERN", "--exclude=PATTERN", "--first-parent"), in the order
  // of the command line.
  std::vector<std::string> describe_tag_options;
  // The templates filled in each stamped repository (--template), each a
  // path relative to the repository, as given, and the file it makes.
  std::vector<TemplateSetting> templates;
  // How long one git may take before it is ended.
  int git_timeout_seconds = 60;
  // How many repositories are queried and stamped at once; nothing means as
  // many as the machine has processors.
  std::optional<int> jobs;
};

struct ParsedCommandLine {
  enum class Action {
    kStamp,
    kShowHelp,
    kShowVersion,
    kWrongPathCount,  // no ROOT, or more than one: `message` is the hint
    kBadOption,       // an unknown option or a bad value: `message` says which
  };
  Action action = Action::kStamp;
  Options options;
  NativeString message;
};

// Reads the arguments after the program name. Options may stand before and
// after ROOT; "--" ends them, so that what follows it is a path even when it
// begins with "-".
ParsedCommandLine ParseCommandLine(std::span<const NativeString> arguments);

// The text of --help.
std::string UsageText();

}  // namespace verstamp
