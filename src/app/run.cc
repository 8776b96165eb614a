#include "app/run.h"

#include <algorithm>
#include <memory>

#include "app/exit_status.h"
#include "app/options.h"
#include "app/source_date_epoch.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/limits.h"
#include "platform/startup.h"
#include "util/utf8.h"
#include "walk/console_line.h"
#include "walk/stamp_repository.h"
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

void Show(const WalkReport& report, int git_timeout_seconds) {
  if (!report.outcome) {
    Complain(NativeFromAscii("cannot open ") + report.unwalked_path + NativeFromAscii(": ") +
             report.reason);
    return;
  }
  const RepositoryOutcome& outcome = *report.outcome;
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

// How many repositories are stamped at once, and how many threads walk:
// each running git needs up to five descriptors, each job waiting to start
// one, each walking thread one for every directory on its way down. The
// walking threads share a budget of kPerWalkThread each; beyond it only the
// one walking earliest goes deeper, with what is left.
WalkSettings ChooseParallelism(std::optional<int> asked) {
  constexpr std::size_t kPerJob = 7;
  constexpr std::size_t kPerWalkThread = 32;
  constexpr std::size_t kReserved = 64;
  // Listing directories on one file system scales to about this many
  // threads; more mostly wait for each other (bench/).
  constexpr std::size_t kMaxWalkThreads = 8;
  // Reports waiting for the ones before them hold no descriptor, only text.
  constexpr std::size_t kWindow = 256;
  const std::size_t limit = OpenFileLimit();
  const std::size_t spare = limit > kReserved ? limit - kReserved : 0;
  WalkSettings walk;
  const std::size_t wanted = asked ? static_cast<std::size_t>(*asked) : ProcessorCount();
  walk.jobs = std::max<std::size_t>(1, std::min(wanted, spare / (2 * kPerJob)));
  if (walk.jobs > 1) {
    const std::size_t left = spare - walk.jobs * kPerJob;
    walk.threads = std::clamp<std::size_t>(left / (2 * kPerWalkThread), 1,
                                           std::min(kMaxWalkThreads, walk.jobs));
    walk.window = kWindow;
    walk.descriptors = walk.threads * kPerWalkThread;
  }
  return walk;
}

ExitStatus Stamp(const Options& options) {
  StampSettings settings;
  settings.rebuild_on_change = options.rebuild_on_change;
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
  handlers.stamp = [&](const FoundRepository& repository) {
    return StampRepository(repository, settings, git);
  };
  handlers.report = [&](WalkReport&& report) {
    any_error = any_error || !report.outcome || CarriesError(*report.outcome);
    Show(report, options.git_timeout_seconds);
  };
  WalkSettings walk = ChooseParallelism(options.jobs);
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
