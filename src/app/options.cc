#include "app/options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "git/version_line.h"
#include "platform/device_name.h"
#include "platform/name_rules.h"
#include "platform/process.h"
#include "templates/template_path.h"

namespace verstamp {
namespace {

bool Is(const NativeString& argument, std::string_view option) {
  return argument == NativeFromAscii(option);
}

// "-" alone names a directory, as it does for most tools.
bool LooksLikeOption(const NativeString& argument) {
  return argument.size() > 1 && argument[0] == NativeChar('-');
}

// A count of at least 1 and at most `limit`, in decimal digits only.
std::optional<int> PositiveNumber(const NativeString& text, int limit) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const NativeChar digit : text) {
    if (digit < NativeChar('0') || digit > NativeChar('9')) return std::nullopt;
    value = value * 10 + (digit - NativeChar('0'));
  }
  if (value < 1 || value > limit) return std::nullopt;
  return value;
}

// Every name --help lists, "--" among them. A value given apart from its
// option is never one of them: "--fallback --strict" is far more likely a
// forgotten TEXT than a version named "--strict".
constexpr auto kOptionNames = std::to_array<std::string_view>({
    "-h",
    "--help",
    "-V",
    "--version",
    "--include-root",
    "--strict",
    "--rebuild-on-change",
    "--commit-time",
    "--fallback",
    "--hide-headers",
    "-j",
    "--jobs",
    "--git-timeout",
    "--dirty",
    "--match",
    "--exclude",
    "--first-parent",
    "--template",
    "--prune",
    "-q",
    "--quiet",
    "--",
});

// The options that take a value, which may be joined to them
// ("--jobs=4", "-j4").
constexpr auto kValueOptionNames = std::to_array<std::string_view>({
    "--jobs",
    "--git-timeout",
    "--fallback",
    "--match",
    "--exclude",
    "--template",
    "--prune",
});

// Whether `argument` is one of verstamp's options as it would be given: a
// name --help lists, or an option with its value joined ("--jobs=4",
// "-j4"), which "--fallback --jobs=4" far more likely means than a version.
bool IsOptionName(const NativeString& argument) {
  if (std::any_of(kOptionNames.begin(), kOptionNames.end(),
                  [&argument](std::string_view name) { return Is(argument, name); })) {
    return true;
  }
  const auto begins_with = [&argument](std::string_view prefix) {
    if (argument.size() < prefix.size()) return false;
    return Is(argument.substr(0, prefix.size()), prefix);
  };
  if (std::any_of(kValueOptionNames.begin(), kValueOptionNames.end(),
                  [&](std::string_view name) { return begins_with(std::string(name) + "="); })) {
    return true;
  }
  return begins_with("-j") && argument.size() > 2 && argument[2] >= NativeChar('0') &&
         argument[2] <= NativeChar('9');
}

// Whether the first line of a --fallback TEXT, up to a line feed and
// without a carriage return that ends it, holds an ASCII control character
// (below U+0020, or U+007F). git refuses those in a ref name, so no tag holds
// one, and a TAB would make the console line TEXT<TAB>ROOT ambiguous, an ESC
// reach the terminal.
bool FirstLineHoldsControl(std::basic_string_view<NativeChar> text) {
  std::basic_string_view<NativeChar> line = text.substr(0, text.find(NativeChar('\n')));
  if (line.ends_with(NativeChar('\r'))) line.remove_suffix(1);
  return std::any_of(line.begin(), line.end(), [](NativeChar unit) {
    const auto code = static_cast<std::make_unsigned_t<NativeChar>>(unit);
    return code < 0x20 || code == 0x7F;
  });
}

// An option that takes a value: "--name VALUE" or "--name=VALUE" for the
// long form, "-xVALUE" or "-x VALUE" for the short one (when it has one).
class ValueOption {
 public:
  // kOptionAsValue: the argument after the option is the name of an
  // option, which `value` then holds.
  enum class Match { kOther, kValue, kValueMissing, kOptionAsValue };

  ValueOption(std::string_view long_name, std::string_view short_name)
      : long_name_(NativeFromAscii(long_name)), short_name_(NativeFromAscii(short_name)) {}

  // Whether `arguments[next]` is this option; its value is then put in
  // `value` and `next` names the option's last argument.
  Match Take(std::span<const NativeString> arguments, std::size_t& next,
             NativeString& value) const {
    const NativeString& argument = arguments[next];
    const NativeString long_with_value = long_name_ + NativeChar('=');
    if (argument.starts_with(long_with_value)) {
      value = argument.substr(long_with_value.size());
      return Match::kValue;
    }
    const bool is_short = !short_name_.empty() && argument.starts_with(short_name_);
    if (is_short && argument.size() > short_name_.size()) {
      value = argument.substr(short_name_.size());
      return Match::kValue;
    }
    if (argument != long_name_ && !is_short) return Match::kOther;
    if (next + 1 >= arguments.size()) return Match::kValueMissing;
    value = arguments[++next];
    return IsOptionName(value) ? Match::kOptionAsValue : Match::kValue;
  }

 private:
  NativeString long_name_;
  NativeString short_name_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const NativeString> arguments) {
  using Action = ParsedCommandLine::Action;
  ParsedCommandLine parsed;
  constexpr int kMaxSeconds = 86400;
  constexpr int kMaxJobs = 1024;
  // A usage error: the run stops with `message`.
  const auto refuse = [&](NativeString message) {
    parsed.action = Action::kBadOption;
    parsed.message = std::move(message);
    return parsed;
  };
  // The name of an option given as the value of the option before it.
  const auto refuse_option_as_value = [&](std::string_view option, std::string_view value_name,
                                          const NativeString& name) {
    const std::string value(value_name);
    return refuse(NativeFromAscii("verstamp: " + std::string(option) + " needs a " + value +
                                  ", not the option '") +
                  name +
                  NativeFromAscii("'; join a " + value + " that begins with -, as in " +
                                  std::string(option) + "=") +
                  name + NativeFromAscii("; try --help\n"));
  };
  const ValueOption git_timeout("--git-timeout", "");
  const ValueOption jobs("--jobs", "-j");
  const ValueOption prune("--prune", "");
  const ValueOption template_option("--template", "");
  const ValueOption fallback("--fallback", "");
  const std::array<std::string_view, 2> describe_patterns = {"--match", "--exclude"};
  // A describe pattern option (its name; nothing for another argument), put
  // into the options when it has its PATTERN, which `pattern` then holds.
  // git is given the PATTERN joined to the option, so that one beginning
  // with "-" is never taken for an option of git's own.
  const auto take_describe_pattern = [&](std::size_t& next, ValueOption::Match& match,
                                         NativeString& pattern) -> std::optional<std::string_view> {
    for (const std::string_view name : describe_patterns) {
      match = ValueOption(name, "").Take(arguments, next, pattern);
      if (match == ValueOption::Match::kOther) continue;
      if (match == ValueOption::Match::kValue) {
        parsed.options.describe_tag_options.push_back(std::string(name) + "=" +
                                                      ArgumentFromNative(pattern));
      }
      return name;
    }
    return std::nullopt;
  };
  std::vector<NativeString> paths;
  bool options_ended = false;
  for (std::size_t next = 0; next < arguments.size(); ++next) {
    const NativeString& argument = arguments[next];
    if (options_ended || !LooksLikeOption(argument)) {
      paths.push_back(argument);
      continue;
    }
    if (Is(argument, "--")) {
      options_ended = true;
      continue;
    }
    if (Is(argument, "-h") || Is(argument, "--help")) {
      parsed.action = Action::kShowHelp;
      return parsed;
    }
    if (Is(argument, "-V") || Is(argument, "--version")) {
      parsed.action = Action::kShowVersion;
      return parsed;
    }
    NativeString value;
    if (const ValueOption::Match match = git_timeout.Take(arguments, next, value);
        match != ValueOption::Match::kOther) {
      const std::optional<int> seconds =
          match == ValueOption::Match::kValue ? PositiveNumber(value, kMaxSeconds) : std::nullopt;
      if (!seconds) {
        return refuse(NativeFromAscii(
            "verstamp: --git-timeout needs a whole number of seconds from 1 to 86400; try "
            "--help\n"));
      }
      parsed.options.git_timeout_seconds = *seconds;
    } else if (const ValueOption::Match jobs_match = jobs.Take(arguments, next, value);
               jobs_match != ValueOption::Match::kOther) {
      parsed.options.jobs =
          jobs_match == ValueOption::Match::kValue ? PositiveNumber(value, kMaxJobs) : std::nullopt;
      if (!parsed.options.jobs) {
        return refuse(NativeFromAscii(
            "verstamp: -j, --jobs needs a whole number from 1 to 1024; try --help\n"));
      }
    } else if (const ValueOption::Match prune_match = prune.Take(arguments, next, value);
               prune_match != ValueOption::Match::kOther) {
      if (prune_match == ValueOption::Match::kOptionAsValue) {
        return refuse_option_as_value("--prune", "PATTERN", value);
      }
      // A --prune without a value names no directory either.
      const ParsedPattern pattern =
          prune_match == ValueOption::Match::kValue
              ? NamePattern::Parse(std::basic_string_view<NativeChar>(value), kNamePatternRules)
              : ParsedPattern(PatternRefusal::kNamesNoDirectory);
      if (!pattern) {
        return refuse(NativeFromAscii(
            "verstamp: --prune needs a PATTERN that names a directory; try --help\n"));
      }
      parsed.options.prune.push_back(*pattern);
    } else if (const ValueOption::Match template_match =
                   template_option.Take(arguments, next, value);
               template_match != ValueOption::Match::kOther) {
      if (template_match == ValueOption::Match::kOptionAsValue) {
        return refuse_option_as_value("--template", "FILE.in", value);
      }
      if (template_match == ValueOption::Match::kValueMissing) {
        return refuse(NativeFromAscii("verstamp: --template needs a FILE.in; try --help\n"));
      }
      auto output = TemplateOutputPath(std::basic_string_view<NativeChar>(value), kPathColon,
                                       kPlatformDeviceNames);
      if (!output) {
        return refuse(NativeFromAscii("verstamp: --template '") + value +
                      NativeFromAscii("' " + std::string(TemplatePathProblemText(output.error())) +
                                      "; try --help\n"));
      }
      parsed.options.templates.push_back(TemplateSetting{value, std::move(*output)});
    } else if (const ValueOption::Match fallback_match = fallback.Take(arguments, next, value);
               fallback_match != ValueOption::Match::kOther) {
      if (fallback_match == ValueOption::Match::kOptionAsValue) {
        return refuse_option_as_value("--fallback", "TEXT", value);
      }
      Text text =
          fallback_match == ValueOption::Match::kValue ? VersionTextFromArgument(value) : Text();
      if (text.empty()) {
        return refuse(NativeFromAscii(
            "verstamp: --fallback needs a TEXT whose first line is not empty; try --help\n"));
      }
      if (FirstLineHoldsControl(value)) {
        return refuse(NativeFromAscii(
            "verstamp: --fallback needs a TEXT whose first line holds no control character, as "
            "no git tag can; try --help\n"));
      }
      parsed.options.fallback = std::move(text);
    } else if (Is(argument, "--commit-time")) {
      parsed.options.commit_time = true;
    } else if (ValueOption::Match pattern_match = ValueOption::Match::kOther;
               const std::optional<std::string_view> pattern_option =
                   take_describe_pattern(next, pattern_match, value)) {
      if (pattern_match == ValueOption::Match::kOptionAsValue) {
        return refuse_option_as_value(*pattern_option, "PATTERN", value);
      }
      if (pattern_match == ValueOption::Match::kValueMissing) {
        return refuse(NativeFromAscii("verstamp: " + std::string(*pattern_option) +
                                      " needs a PATTERN; try --help\n"));
      }
    } else if (Is(argument, "--first-parent")) {
      parsed.options.describe_tag_options.emplace_back("--first-parent");
    } else if (Is(argument, "--dirty")) {
      parsed.options.dirty = true;
    } else if (Is(argument, "--include-root")) {
      parsed.options.include_root = true;
    } else if (Is(argument, "--strict")) {
      parsed.options.strict = true;
    } else if (Is(argument, "--rebuild-on-change")) {
      parsed.options.rebuild_on_change = true;
    } else if (Is(argument, "--hide-headers")) {
      parsed.options.hide_headers = true;
    } else if (Is(argument, "-q") || Is(argument, "--quiet")) {
      parsed.options.quiet = true;
    } else {
      return refuse(NativeFromAscii("verstamp: unknown option '") + argument +
                    NativeFromAscii("'; try --help\n"));
    }
  }
  if (paths.size() != 1) {
    parsed.action = Action::kWrongPathCount;
    parsed.message = NativeFromAscii("verstamp: give one ROOT; try 'verstamp --help'\n");
    return parsed;
  }
  if (parsed.options.fallback && !parsed.options.include_root) {
    // Only ROOT can be stamped without .git: a TEXT that could never be
    // used is more likely a forgotten option than a wish.
    return refuse(NativeFromAscii("verstamp: --fallback needs --include-root; try --help\n"));
  }
  parsed.options.root = std::move(paths.front());
  return parsed;
}

std::string UsageText() {
  return "usage: verstamp [OPTION]... ROOT\n"
         "Writes version.h and version_mb.h into every git working tree below ROOT,\n"
         "back-dated to the creation time of the tree's directory.\n"
         "ROOT is the folder above the repositories; a repository given as ROOT\n"
         "(a clone, with its submodules) is stamped too only with --include-root.\n"
         "\n"
         "  -h, --help             show this help and exit\n"
         "  -V, --version          show verstamp's version and exit\n"
         "      --include-root     stamp ROOT too when it holds .git, after the trees below it\n"
         "      --strict           exit with status 1 when a repository's line shows an ERROR,\n"
         "                         or when nothing was stamped\n"
         "      --rebuild-on-change\n"
         "                         when the version differs from the one version.h holds,\n"
         "                         keep the time of writing, so that builds recompile what\n"
         "                         includes the headers\n"
         "      --commit-time      take the date and time lines from each repository's HEAD\n"
         "                         commit (its committer time, in UTC), not from the clock\n"
         "      --fallback TEXT    with --include-root, stamp a ROOT that holds no .git (a\n"
         "                         release archive) as if git had described it as TEXT\n"
         "      --hide-headers     list /version.h and /version_mb.h in each stamped\n"
         "                         repository's .git/info/exclude, so git status hides them\n"
         "  -j, --jobs N           query and stamp N repositories at once (default: one for\n"
         "                         each processor); -j 1 does one after another\n"
         "      --git-timeout SECONDS\n"
         "                         end a git that has not finished after SECONDS (default 60);\n"
         "                         its repository gets git ERROR\n"
         "      --dirty            end the version in -dirty when tracked files differ from\n"
         "                         HEAD (untracked files do not count)\n"
         "      --match PATTERN    describe from the nearest tag that matches PATTERN\n"
         "      --exclude PATTERN  describe from no tag that matches PATTERN\n"
         "      --first-parent     follow only the first parent of each merge to the tag\n"
         "                         (the three are git describe's own options, given to it in\n"
         "                         the order they come; --match and --exclude may repeat)\n"
         "      --template FILE.in\n"
         "                         in each stamped repository that holds FILE.in (a path\n"
         "                         relative to the repository), write FILE beside it with\n"
         "                         each @NAME@ replaced by a version fact (see the manual);\n"
         "                         may be given again\n"
         "      --prune PATTERN    neither walk nor stamp a directory whose name matches\n"
         "                         PATTERN, or whose path below ROOT does when PATTERN holds\n"
         "                         a '/'; *, ? and [...] as in the shell, letters of either\n"
         "                         case on Windows; may be given again; ROOT is never pruned\n"
         "  -q, --quiet            show no line for a repository stamped without a message;\n"
         "                         lines with a message and standard error still appear\n"
         "  --                     end of options: what follows is ROOT even if it begins\n"
         "                         with '-' (options may also follow ROOT)\n"
         "\n"
         "SOURCE_DATE_EPOCH, when set, gives the date and time lines (seconds since 1970, UTC),\n"
         "also with --commit-time.\n"
         "Exit status: 0 done; 1 start-up failed, or with --strict a repository showed an\n"
         "ERROR or nothing was stamped; 2 usage error, ROOT cannot be listed, or\n"
         "SOURCE_DATE_EPOCH is malformed.\n";
}

}  // namespace verstamp
