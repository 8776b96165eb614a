#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/native_string.h"

namespace verstamp {

// What the command line asks for.
struct Options {
  NativeString root;
  bool include_root = false;
  bool strict = false;
  bool rebuild_on_change = false;
  bool hide_headers = false;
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
    kWrongPathCount,  // no ROOT, or more than one
    kBadOption,       // an unknown option or a bad value: `message` says which
  };
  Action action = Action::kStamp;
  Options options;
  NativeString message;
};

// Reads the arguments after the program name. Options come before ROOT;
// "--" ends them, and so does the first argument that is not one.
ParsedCommandLine ParseCommandLine(std::span<const NativeString> arguments);

// The text of --help.
std::string UsageText();

}  // namespace verstamp
