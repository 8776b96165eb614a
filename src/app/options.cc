#include "app/options.h"

#include <optional>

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

// An option that takes a value: "--name VALUE" or "--name=VALUE" for the
// long form, "-xVALUE" or "-x VALUE" for the short one (when it has one).
class ValueOption {
 public:
  enum class Match { kOther, kValue, kValueMissing };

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
    return Match::kValue;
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
  const ValueOption git_timeout("--git-timeout", "");
  const ValueOption jobs("--jobs", "-j");
  std::size_t next = 0;
  for (; next < arguments.size() && LooksLikeOption(arguments[next]); ++next) {
    const NativeString& argument = arguments[next];
    if (Is(argument, "--")) {
      ++next;
      break;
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
        parsed.action = Action::kBadOption;
        parsed.message = NativeFromAscii(
            "verstamp: --git-timeout needs a whole number of seconds from 1 to 86400; try "
            "--help\n");
        return parsed;
      }
      parsed.options.git_timeout_seconds = *seconds;
    } else if (const ValueOption::Match jobs_match = jobs.Take(arguments, next, value);
               jobs_match != ValueOption::Match::kOther) {
      parsed.options.jobs =
          jobs_match == ValueOption::Match::kValue ? PositiveNumber(value, kMaxJobs) : std::nullopt;
      if (!parsed.options.jobs) {
        parsed.action = Action::kBadOption;
        parsed.message = NativeFromAscii(
            "verstamp: -j, --jobs needs a whole number from 1 to 1024; try --help\n");
        return parsed;
      }
    } else if (Is(argument, "--include-root")) {
      parsed.options.include_root = true;
    } else if (Is(argument, "--strict")) {
      parsed.options.strict = true;
    } else if (Is(argument, "--rebuild-on-change")) {
      parsed.options.rebuild_on_change = true;
    } else if (Is(argument, "--hide-headers")) {
      parsed.options.hide_headers = true;
    } else {
      parsed.action = Action::kBadOption;
      parsed.message = NativeFromAscii("verstamp: unknown option '") + argument +
                       NativeFromAscii("'; try --help\n");
      return parsed;
    }
  }
  if (arguments.size() - next != 1) {
    parsed.action = Action::kWrongPathCount;
    return parsed;
  }
  parsed.options.root = arguments[next];
  return parsed;
}

std::string UsageText() {
  return "usage: verstamp [OPTION]... ROOT\n"
         "Writes version.h and version_mb.h into every git working tree below ROOT,\n"
         "back-dated to the creation time of the tree's directory.\n"
         "\n"
         "  -h, --help             show this help and exit\n"
         "  -V, --version          show verstamp's version and exit\n"
         "      --include-root     stamp ROOT too when it holds .git, after the trees below it\n"
         "      --strict           exit with status 1 when a repository's line shows an ERROR\n"
         "      --rebuild-on-change\n"
         "                         when the version differs from the one version.h holds,\n"
         "                         keep the time of writing, so that builds recompile what\n"
         "                         includes the headers\n"
         "      --hide-headers     list /version.h and /version_mb.h in each stamped\n"
         "                         repository's .git/info/exclude, so git status hides them\n"
         "  -j, --jobs N           query and stamp N repositories at once (default: one for\n"
         "                         each processor); -j 1 does one after another\n"
         "      --git-timeout SECONDS\n"
         "                         end a git that has not finished after SECONDS (default 60);\n"
         "                         its repository gets git ERROR\n"
         "  --                     end of options\n"
         "\n"
         "SOURCE_DATE_EPOCH, when set, gives the date and time lines (seconds since 1970, UTC).\n"
         "Exit status: 0 done; 1 start-up failed, or with --strict a repository showed an\n"
         "ERROR; 2 usage error, ROOT cannot be listed, or SOURCE_DATE_EPOCH is malformed.\n";
}

}  // namespace verstamp
