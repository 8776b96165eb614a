#include "app/run.h"

#include <algorithm>
#include <memory>

#include "app/options.h"
#include "app/source_date_epoch.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/limits.h"
#include "platform/startup.h"
#include "util/ordered_pool.h"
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

// What one step of the walk shows, in the walk's order: a repository's
// outcome, or a complaint about a directory that could not be walked.
struct Report {
  std::optional<RepositoryOutcome> outcome;
  NativeString complaint;
};

void Show(const Report& report, int git_timeout_seconds) {
  if (!report.outcome) {
    Complain(report.complaint);
    return;
  }
  const RepositoryOutcome& outcome = *report.outcome;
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

// How many repositories are stamped at once, and how many directories are
// read ahead: each running git needs up to five descriptors and each
// directory open ahead one, and the walk's own way down needs some too.
struct Parallelism {
  std::size_t jobs = 1;
  std::size_t read_ahead_threads = 0;
  std::size_t read_ahead_window = 0;
};

Parallelism ChooseParallelism(std::optional<int> asked) {
  constexpr std::size_t kPerJob = 6;
  constexpr std::size_t kReserved = 64;
  constexpr std::size_t kMaxWindow = 256;
  constexpr std::size_t kReadAheadThreads = 2;
  const std::size_t limit = OpenFileLimit();
  const std::size_t spare = limit > kReserved ? limit - kReserved : 0;
  Parallelism parallelism;
  const std::size_t wanted = asked ? static_cast<std::size_t>(*asked) : ProcessorCount();
  parallelism.jobs = std::max<std::size_t>(1, std::min(wanted, spare / (2 * kPerJob)));
  if (parallelism.jobs > 1) {
    parallelism.read_ahead_window = std::min(kMaxWindow, (spare - parallelism.jobs * kPerJob) / 2);
    // Listings are system calls on one file system: measured, two threads
    // beside the walk list fastest, and more only contend (bench/).
    parallelism.read_ahead_threads = std::min(kReadAheadThreads, parallelism.jobs);
  }
  return parallelism;
}

int Stamp(const Options& options) {
  StampSettings settings;
  settings.rebuild_on_change = options.rebuild_on_change;
  settings.git_time_limit = std::chrono::seconds(options.git_timeout_seconds);
  if (!ReadSourceDateEpoch(settings.fixed_clock)) return kUsageError;
  const SystemGit git;
  const Parallelism parallelism = ChooseParallelism(options.jobs);
  bool any_error = false;
  // With one job, repositories are stamped one after another as the walk
  // finds them; with more, on as many threads, shown in the walk's order.
  OrderedPool<Report> pool(
      parallelism.jobs > 1 ? parallelism.jobs : 0, 4 * parallelism.jobs, [&](Report&& report) {
        any_error = any_error || !report.outcome || CarriesError(*report.outcome);
        Show(report, options.git_timeout_seconds);
      });
  WalkHandlers handlers;
  handlers.on_repository = [&](FoundRepository&& found) {
    auto repository = std::make_shared<FoundRepository>(std::move(found));
    pool.Submit([repository, &settings, &git] {
      return Report{StampRepository(*repository, settings, git), {}};
    });
  };
  handlers.on_exhausted = [&](const NativeString& path, const NativeString& reason) {
    NativeString complaint =
        NativeFromAscii("cannot open ") + path + NativeFromAscii(": ") + reason;
    pool.Submit([complaint = std::move(complaint)] { return Report{std::nullopt, complaint}; });
  };
  WalkSettings walk;
  walk.include_root = options.include_root;
  walk.read_ahead_threads = parallelism.read_ahead_threads;
  walk.read_ahead_window = parallelism.read_ahead_window;
  const std::optional<NativeString> failure = WalkTree(options.root, walk, handlers);
  pool.Finish();
  if (failure) {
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
