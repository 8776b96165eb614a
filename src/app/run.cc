#include "app/run.h"

#include "app/exit_status.h"
#include "app/options.h"
#include "app/parallelism.h"
#include "app/source_date_epoch.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/limits.h"
#include "platform/startup.h"
#include "stamp/console_line.h"
#include "stamp/stamp_repository.h"
#include "util/utf8.h"
#include "walk/walk.h"

namespace verstamp {
namespace {

void Complain(const NativeString& message) {
  WriteToStandardError(NativeFromAscii("verstamp: ") + message + NativeFromAscii("\n"));
}

// The fixed clock SOURCE_DATE_EPOCH asks for; nothing when it is not set.
// False when it is set to something that is not a time.
bool ReadSourceDateEpoch(std::optional<ClockReading>& clock) {
  const std::optional<std::string> value = EnvironmentValue("SOURCE_DATE_EPOCH");
  if (!value) return true;
  const std::optional<std::int64_t> seconds = ParseSourceDateEpoch(*value);
  if (!seconds) {
    Complain(NativeFromAscii("SOURCE_DATE_EPOCH is not a decimal number of seconds since 1970: '") +
             ConsoleTextOf(DecodeUtf8(*value)) + NativeFromAscii("'"));
    return false;
  }
  clock = UtcClockReading(*seconds);
  return true;
}

void Show(const RepositoryOutcome& outcome, int git_timeout_seconds) {
  // git's own complaints first, so they stand just before the line they
  // belong to.
  PassOnToStandardError(outcome.answer.git_errors);
  if (outcome.answer.no_ceiling) {
    Complain(NativeFromAscii("git is not run in ") + outcome.path +
             NativeFromAscii(": its parent's path cannot be given to git as a ceiling"));
  }
  if (outcome.answer.timed_out) {
    Complain(NativeFromAscii("git did not finish within " + std::to_string(git_timeout_seconds) +
                             " s in ") +
             outcome.path);
  }
  WriteToConsole(ConsoleLine(outcome));
}

ExitStatus Stamp(const Options& options) {
  StampSettings settings;
  settings.rebuild_on_change = options.rebuild_on_change;
  settings.hide_headers = options.hide_headers;
  settings.git_time_limit = std::chrono::seconds(options.git_timeout_seconds);
  if (!ReadSourceDateEpoch(settings.fixed_clock)) return ExitStatus::kUsageError;
  const SystemGit git;
  if (git.refused()) {
    Complain(
        NativeFromAscii("git is not run: ") + *git.refused() +
        NativeFromAscii(" is a batch file, and the command interpreter would take the programs "
                        "it calls from the repository being stamped"));
  }
  bool any_error = false;
  WalkHandlers handlers;
  handlers.stamp = [&](const FoundRepository& repository) -> WalkReport {
    // On a job thread; what is shown, and counted, on the calling thread.
    return [&, outcome = StampRepository(repository, settings, git)] {
      any_error = any_error || CarriesError(outcome);
      Show(outcome, options.git_timeout_seconds);
    };
  };
  handlers.unwalked = [&](const NativeString& path, const NativeString& reason) {
    any_error = true;
    Complain(NativeFromAscii("cannot open ") + path + NativeFromAscii(": ") + reason);
  };
  WalkSettings walk = ChooseParallelism(
      options.jobs, ParallelismLimits{ProcessorCount(), OpenFileLimit(), ProcessLimit()});
  walk.include_root = options.include_root;
  const std::optional<NativeString> failure = WalkTree(options.root, walk, handlers);
  if (failure) {
    Complain(NativeFromAscii("cannot list ") + options.root + NativeFromAscii(": ") + *failure);
    return ExitStatus::kUsageError;
  }
  return options.strict && any_error ? ExitStatus::kErrorShown : ExitStatus::kDone;
}

ExitStatus Run(std::span<const NativeString> arguments) {
  if (const std::optional<std::string_view> failure = StartPlatform()) {
    WriteToConsole(NativeFromAscii(*failure));
    return ExitStatus::kErrorShown;
  }
  const ParsedCommandLine parsed =
      ParseCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
  switch (parsed.action) {
    case ParsedCommandLine::Action::kShowHelp:
      WriteToConsole(NativeFromAscii(UsageText()));
      return ExitStatus::kDone;
    case ParsedCommandLine::Action::kShowVersion:
      WriteToConsole(NativeFromAscii("verstamp " VERSTAMP_VERSION "\n"));
      return ExitStatus::kDone;
    case ParsedCommandLine::Action::kWrongPathCount:
      WriteToConsole(NativeFromAscii("no path or many path"));
      return ExitStatus::kUsageError;
    case ParsedCommandLine::Action::kBadOption:
      WriteToStandardError(parsed.message);
      return ExitStatus::kUsageError;
    case ParsedCommandLine::Action::kStamp:
      break;
  }
  return Stamp(parsed.options);
}

}  // namespace

int RunVerstamp(std::span<const NativeString> arguments) {
  return static_cast<int>(Run(arguments));
}

}  // namespace verstamp
