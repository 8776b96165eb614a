#include "app/run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/nothing_stamped.h"
#include "app/options.h"
#include "app/parallelism.h"
#include "git/refresh_filters.h"
#include "header/utc_clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/failure.h"
#include "platform/limits.h"
#include "platform/startup.h"
#include "platform/working_directory.h"
#include "stamp/console_line.h"
#include "stamp/stamp_repository.h"
#include "util/epoch_seconds.h"
#include "util/name_pattern.h"
#include "util/utf8.h"
#include "walk/enclosing_work_tree.h"
#include "walk/walk.h"

namespace verstamp {
namespace {

void Complain(const NativeString& message) {
  WriteToStandardError(NativeFromAscii("verstamp: ") + message + NativeFromAscii("\n"));
}

// The fixed clock SOURCE_DATE_EPOCH asks for; nothing when it is not set,
// or set empty: the reproducible-builds definition leaves an empty value to
// the tool, as if the variable were missing, and CI templates export it
// empty where no date is given. Refused when it is set to something that is
// not a time.
Result<std::optional<ClockReading>> ReadSourceDateEpoch() {
  const std::optional<std::string> value = EnvironmentValue("SOURCE_DATE_EPOCH");
  if (!value || value->empty()) return std::optional<ClockReading>();
  const std::optional<std::int64_t> seconds = ParseEpochSeconds(*value);
  if (!seconds) {
    return Failure{
        FailureKind::kRefused,
        NativeFromAscii("SOURCE_DATE_EPOCH is not a decimal number of seconds since 1970: '") +
            ConsoleTextOf(DecodeUtf8(*value)) + NativeFromAscii("'")};
  }
  return std::optional<ClockReading>(UtcClockReading(*seconds));
}

// Why git cannot be started in a directory, in the words that follow its
// path.
NativeString RefusalReason(const WorkingDirectoryRefusal& refusal) {
  const NativeString quoted =
      NativeFromAscii("the name '") + refusal.name + NativeFromAscii("' in its path");
  switch (refusal.fault) {
    case WorkingDirectoryFault::kTooLong:
      return NativeFromAscii("its path is longer than the " +
                             std::to_string(kLongestWorkingDirectory) +
                             " characters Windows lets a program start in");
    case WorkingDirectoryFault::kNameEndsInDotOrSpace:
      return quoted + NativeFromAscii(
                          " ends in a dot or a space, which Windows drops from the path "
                          "a program is started in");
    case WorkingDirectoryFault::kDeviceName:
      return quoted + NativeFromAscii(" is a device name on Windows");
  }
  return {};
}

// Why describe --dirty was not run, after "git is not run with --dirty in
// PATH: ".
NativeString RefreshRefusalReason(const RefreshRefusal& refusal) {
  NativeString whose;
  if (refusal.submodule.empty()) {
    AppendAscii(whose, "its own configuration");
  } else {
    AppendAscii(whose, "the own configuration of its submodule ");
    whose.append(ConsoleTextOf(DecodeUtf8(refusal.submodule)));
  }
  NativeString reason;
  switch (refusal.kind) {
    case RefreshRefusal::Kind::kFilterSetting:
      reason.append(whose);
      AppendAscii(reason, " sets ");
      reason.append(ConsoleTextOf(DecodeUtf8(refusal.setting)));
      AppendAscii(reason, ", a program git would run");
      break;
    case RefreshRefusal::Kind::kFilterSettingsUnread:
      AppendAscii(reason, "the filter programs ");
      reason.append(whose);
      AppendAscii(reason, " sets cannot all be read");
      break;
    case RefreshRefusal::Kind::kSubmodulesUnread:
      if (refusal.submodule.empty()) {
        AppendAscii(reason, "the submodules its index records cannot all be read");
      } else {
        AppendAscii(reason, "the submodule ");
        reason.append(ConsoleTextOf(DecodeUtf8(refusal.submodule)));
        AppendAscii(reason, " and those it records cannot all be read");
      }
      break;
  }
  return reason;
}

void Show(const RepositoryOutcome& outcome, const Options& options) {
  // git's own complaints first, so they stand just before the line they
  // belong to.
  PassOnToStandardError(outcome.answer.git_errors);
  // git's words for it name an argument, not the cause.
  if (outcome.answer.no_commit) Complain(outcome.path + NativeFromAscii(": no commit yet"));
  if (const std::optional<WorkingDirectoryRefusal>& refusal = outcome.answer.refused_directory) {
    Complain(NativeFromAscii("git is not run in ") + outcome.path + NativeFromAscii(": ") +
             RefusalReason(*refusal));
  }
  if (outcome.answer.no_ceiling) {
    Complain(NativeFromAscii("git is not run in ") + outcome.path +
             NativeFromAscii(": its parent's path cannot be given to git as a ceiling"));
  }
  if (const std::optional<RefreshRefusal>& refusal = outcome.answer.refresh_refusal) {
    Complain(NativeFromAscii("git is not run with --dirty in ") + outcome.path +
             NativeFromAscii(": ") + RefreshRefusalReason(*refusal));
  }
  if (outcome.shallow_untagged) {
    Complain(outcome.path +
             NativeFromAscii(": a shallow clone whose history reaches no tag, so the commit "
                             "hash stands in; 'git fetch --tags --unshallow' gets the tags (in "
                             "CI, a checkout of full depth, such as fetch-depth: 0)"));
  }
  if (outcome.commit_time_unread) {
    Complain(outcome.path +
             NativeFromAscii(": HEAD's commit time cannot be read; the clock is used"));
  }
  if (outcome.answer.timed_out) {
    Complain(NativeFromAscii("git did not finish within " +
                             std::to_string(options.git_timeout_seconds) + " s in ") +
             outcome.path);
  }
  if (outcome.hidden && !*outcome.hidden) {
    Complain(outcome.path +
             NativeFromAscii(": the headers are not listed in git's exclude file: ") +
             outcome.hidden->error().reason);
  }
  for (const NativeString& message : outcome.template_messages) Complain(message);
  if (!options.quiet || CarriesMessage(outcome)) WriteToConsole(ConsoleLine(outcome));
}

// Marks each template setting that the outcome holds a template of, read
// or not.
void MarkHeldTemplates(const RepositoryOutcome& outcome,
                       const std::vector<TemplateSetting>& settings, std::vector<bool>& held) {
  for (const TemplateOutcome& one : outcome.templates) {
    for (std::size_t index = 0; index < settings.size(); ++index) {
      if (settings[index].output == one.output) held[index] = true;
    }
  }
}

ExitStatus Stamp(const Options& options) {
  StampSettings settings;
  settings.rebuild_on_change = options.rebuild_on_change;
  settings.commit_time = options.commit_time;
  settings.describe = DescribeSettings{options.dirty, options.describe_tag_options};
  settings.hide_headers = options.hide_headers;
  settings.templates = options.templates;
  settings.git_time_limit = std::chrono::seconds(options.git_timeout_seconds);
  Result<std::optional<ClockReading>> fixed_clock = ReadSourceDateEpoch();
  if (!fixed_clock) {
    Complain(fixed_clock.error().reason);
    return ExitStatus::kUsageError;
  }
  settings.fixed_clock = *fixed_clock;
  const SystemGit git;
  if (git.refused()) {
    Complain(
        NativeFromAscii("git is not run: ") + *git.refused() +
        NativeFromAscii(" is a batch file, and the command interpreter would take the programs "
                        "it calls from the repository being stamped"));
  }
  bool any_error = false;
  std::size_t stamped = 0;
  // Said once, before the first line that git could not be asked for, and
  // only then: a release archive stamped with --fallback needs no git.
  bool git_missing_said = false;
  // Which --template some repository holds: one that none holds (a typo,
  // say) would otherwise leave the old file to the build without a word.
  std::vector<bool> template_held(options.templates.size(), false);
  WalkHandlers handlers;
  // Made on a job thread; what is shown, and counted, on the calling thread.
  const auto report = [&](RepositoryOutcome outcome, bool asks_git) -> WalkReport {
    return [&, outcome = std::move(outcome), asks_git] {
      if (asks_git && git.not_found() && !git_missing_said) {
        git_missing_said = true;
        Complain(NativeFromAscii("git was not found on PATH"));
      }
      ++stamped;
      any_error = any_error || CarriesError(outcome);
      MarkHeldTemplates(outcome, options.templates, template_held);
      Show(outcome, options);
    };
  };
  handlers.stamp = [&](const FoundRepository& repository) {
    return report(StampRepository(repository, settings, git), true);
  };
  if (options.fallback) {
    handlers.stamp_root_without_git = [&](const FoundRepository& root) {
      return report(StampFallback(root, *options.fallback, settings), false);
    };
  }
  handlers.unwalked = [&](const NativeString& path, const NativeString& reason) {
    any_error = true;
    Complain(NativeFromAscii("cannot open ") + path + NativeFromAscii(": ") + reason);
  };
  WalkSettings walk = ChooseParallelism(
      options.jobs, ParallelismLimits{ProcessorCount(), OpenFileLimit(), ProcessLimit()});
  walk.include_root = options.include_root;
  if (!options.prune.empty()) {
    walk.prune = [&options](std::basic_string_view<NativeChar> relative_path) {
      const std::u32string path = PatternCodePoints(relative_path);
      return std::any_of(options.prune.begin(), options.prune.end(),
                         [&path](const NamePattern& pattern) { return pattern.Matches(path); });
    };
  }
  const Result<WalkSummary> walked = WalkTree(options.root, walk, handlers);
  if (!walked) {
    Complain(NativeFromAscii("cannot list ") + options.root + NativeFromAscii(": ") +
             walked.error().reason);
    return ExitStatus::kUsageError;
  }
  if (stamped == 0) {
    EmptyRun empty{
        .root = options.root, .root_holds_git = walked->root_holds_git, .enclosing_work_tree = {}};
    if (!empty.root_holds_git) empty.enclosing_work_tree = EnclosingWorkTree(options.root);
    Complain(NothingStampedMessage(empty));
    // A build that expects headers is better stopped here than at the
    // compiler's missing include.
    if (options.strict) return ExitStatus::kErrorShown;
  }
  for (std::size_t index = 0; index < options.templates.size(); ++index) {
    if (template_held[index] || stamped == 0) continue;
    any_error = true;
    Complain(NativeFromAscii("no stamped repository holds ") + options.templates[index].path);
  }
  return options.strict && any_error ? ExitStatus::kErrorShown : ExitStatus::kDone;
}

ExitStatus Run(std::span<const NativeString> arguments) {
  if (const Result<void> started = StartPlatform(); !started) {
    WriteToConsole(NativeFromAscii("Fatal Error: ") + started.error().reason +
                   NativeFromAscii("\n"));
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
      WriteToStandardError(parsed.message);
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
