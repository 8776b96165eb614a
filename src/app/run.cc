#include "app/run.h"

#include "app/options.h"
#include "app/source_date_epoch.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/startup.h"
#include "util/utf8.h"
#include "walk/console_line.h"
#include "walk/stamp_repository.h"
#include "walk/walk.h"

namespace verstamp {
namespace {

constexpr int kUsageError = 2;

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

void ShowOutcome(const RepositoryOutcome& outcome, int git_timeout_seconds) {
  // git's own complaints first, so they stand just before the line they
  // belong to.
  PassOnToStandardError(outcome.answer.git_errors);
  if (outcome.answer.timed_out) {
    Complain(NativeFromAscii("git did not finish within " + std::to_string(git_timeout_seconds) +
                             " s in ") +
             outcome.path);
  }
  WriteToConsole(ConsoleLine(outcome));
}

int Stamp(const Options& options) {
  StampSettings settings;
  settings.rebuild_on_change = options.rebuild_on_change;
  settings.git_time_limit = std::chrono::seconds(options.git_timeout_seconds);
  if (!ReadSourceDateEpoch(settings.fixed_clock)) return kUsageError;
  const SystemGit git;
  bool any_error = false;
  WalkHandlers handlers;
  handlers.on_repository = [&](FoundRepository&& repository) {
    const RepositoryOutcome outcome = StampRepository(repository, settings, git);
    any_error = any_error || CarriesError(outcome);
    ShowOutcome(outcome, options.git_timeout_seconds);
  };
  handlers.on_exhausted = [&](const NativeString& path, const NativeString& reason) {
    any_error = true;
    Complain(NativeFromAscii("cannot open ") + path + NativeFromAscii(": ") + reason);
  };
  if (const std::optional<NativeString> failure =
          WalkTree(options.root, options.include_root, handlers)) {
    Complain(NativeFromAscii("cannot list ") + options.root + NativeFromAscii(": ") + *failure);
    return kUsageError;
  }
  return options.strict && any_error ? 1 : 0;
}

}  // namespace

int RunVerstamp(std::span<const NativeString> arguments) {
  if (const std::optional<std::string_view> failure = StartPlatform()) {
    WriteToConsole(NativeFromAscii(*failure));
    return 1;
  }
  const ParsedCommandLine parsed =
      ParseCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
  switch (parsed.action) {
    case ParsedCommandLine::Action::kShowHelp:
      WriteToConsole(NativeFromAscii(UsageText()));
      return 0;
    case ParsedCommandLine::Action::kShowVersion:
      WriteToConsole(NativeFromAscii("verstamp " VERSTAMP_VERSION "\n"));
      return 0;
    case ParsedCommandLine::Action::kWrongPathCount:
      WriteToConsole(NativeFromAscii("no path or many path"));
      return kUsageError;
    case ParsedCommandLine::Action::kBadOption:
      WriteToStandardError(parsed.message);
      return kUsageError;
    case ParsedCommandLine::Action::kStamp:
      break;
  }
  return Stamp(parsed.options);
}

}  // namespace verstamp
