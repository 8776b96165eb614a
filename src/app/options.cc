#include "app/options.h"

namespace verstamp {
namespace {

bool Is(const NativeString& argument, std::string_view option) {
  return argument == NativeFromAscii(option);
}

// "-" alone names a directory, as it does for most tools.
bool LooksLikeOption(const NativeString& argument) {
  return argument.size() > 1 && argument[0] == NativeChar('-');
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const NativeString> arguments) {
  using Action = ParsedCommandLine::Action;
  ParsedCommandLine parsed;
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
    if (Is(argument, "--include-root")) {
      parsed.options.include_root = true;
    } else if (Is(argument, "--strict")) {
      parsed.options.strict = true;
    } else if (Is(argument, "--rebuild-on-change")) {
      parsed.options.rebuild_on_change = true;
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
         "  --                     end of options\n"
         "\n"
         "SOURCE_DATE_EPOCH, when set, gives the date and time lines (seconds since 1970, UTC).\n"
         "Exit status: 0 done; 1 start-up failed, or with --strict a repository showed an\n"
         "ERROR; 2 usage error, ROOT cannot be listed, or SOURCE_DATE_EPOCH is malformed.\n";
}

}  // namespace verstamp
