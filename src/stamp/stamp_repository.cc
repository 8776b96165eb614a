#include "stamp/stamp_repository.h"

#include <algorithm>

#include "exclude/hide_headers.h"
#include "git/git_ceiling.h"
#include "git/shallow_clone.h"
#include "header/header_files.h"
#include "header/header_text.h"
#include "header/utc_clock.h"
#include "platform/working_directory.h"
#include "stamp/template_files.h"
#include "templates/template_facts.h"

namespace verstamp {
namespace {

// HEAD's committer time, asked of git at most once for a repository: the
// clock of --commit-time and a template's COMMIT_TIME_T are the same answer.
class CommitTimeOnce {
 public:
  CommitTimeOnce(const GitRunner& git, const GitWorkTree& work_tree)
      : git_(git), work_tree_(work_tree) {}

  const BasicResult<std::int64_t, GitQueryFailure>& Seconds() {
    if (!seconds_) seconds_ = QueryCommitTime(git_, work_tree_);
    return *seconds_;
  }

 private:
  const GitRunner& git_;
  const GitWorkTree& work_tree_;
  std::optional<BasicResult<std::int64_t, GitQueryFailure>> seconds_;
};

// The facts the templates are filled from: describe's answer, the header
// values of the same clock, and what git is asked besides only when a
// template uses it. A query that gives no answer leaves its facts without
// a value, which fails the templates that use them; the version's answer
// and line are not its to change.
TemplateFacts FactsFor(TextView version, const ClockReading& clock, const TemplateNeeds& needs,
                       const StampSettings& settings, const GitRunner& git,
                       const GitWorkTree& work_tree, const VersionAnswer& answer,
                       CommitTimeOnce& commit_time) {
  TemplateFacts facts;
  facts.header = HeaderValuesFor(version, clock);
  DescribeParts parts = SplitDescribe(version);
  facts.tagged = parts.tagged;
  facts.tag = std::move(parts.tag);
  facts.commits_since_tag = parts.commits_since_tag;
  facts.commit_short = std::move(parts.commit_short);
  facts.dirty = settings.describe.dirty && version.ends_with(u"-dirty");
  if (needs.commit) {
    if (answer.commit) {
      facts.commit = *answer.commit;
    } else {
      facts.commit = QueryCommitHash(git, work_tree);
    }
  }
  if (needs.commit_time) {
    const BasicResult<std::int64_t, GitQueryFailure>& seconds = commit_time.Seconds();
    if (seconds) {
      facts.commit_time = std::optional<std::int64_t>(*seconds);
    } else {
      facts.commit_time = seconds.error();
    }
  }
  return facts;
}

// Fills and writes the templates the tree holds, after its headers, from
// the facts `make_facts` gives for what the found templates need.
template <typename MakeFacts>
void StampTemplates(const FoundRepository& tree, const StampSettings& settings,
                    std::optional<FileTime> back_date, MakeFacts make_facts,
                    RepositoryOutcome& outcome) {
  const Directory& directory = *tree.directory;
  TemplateReport report =
      ReadTemplates(directory, outcome.path, settings.templates, tree.release_wait);
  if (!report.found.empty()) {
    const TemplateFacts facts = make_facts(NeedsOf(report.found));
    WriteTemplates(directory, report, outcome.path, facts, back_date, settings.rebuild_on_change,
                   tree.release_wait);
  }
  // In the order of the command line, whichever step each one ended at.
  const auto position = [&](const TemplateOutcome& one) {
    return std::find_if(
        settings.templates.begin(), settings.templates.end(),
        [&](const TemplateSetting& setting) { return setting.output == one.output; });
  };
  std::stable_sort(report.outcomes.begin(), report.outcomes.end(),
                   [&](const TemplateOutcome& a, const TemplateOutcome& b) {
                     return position(a) < position(b);
                   });
  outcome.templates = std::move(report.outcomes);
  outcome.template_messages = std::move(report.messages);
}

// The time the headers are back-dated to, read before anything is written
// in the directory.
StampTime ReadStampTime(const Directory& directory, const FoundRepository& repository) {
  StampTime stamp = RepositoryStampTime(directory, repository.listed_creation_time);
  if (stamp.is_modification_time && stamp.time) {
    // Another run writing its headers here moves the directory's time until
    // it puts it back; the headers an earlier run back-dated still hold the
    // time it stamped with.
    if (const std::optional<FileTime> earlier = EarliestOwnHeaderTime(directory);
        earlier && *earlier < *stamp.time) {
      stamp.time = earlier;
    }
  }
  return stamp;
}

HeaderOutcomes WriteHeaders(const Directory& directory, const FoundRepository& repository,
                            const StampTime& stamp, TextView version, TextView header,
                            const StampSettings& settings) {
  return WriteHeaderFiles(directory, version, header,
                          HeaderTimes{stamp.time, settings.rebuild_on_change},
                          repository.release_wait);
}

// After everything is written in the directory.
void PutBackDirectoryTime(const Directory& directory, const StampTime& stamp) {
  if (stamp.is_modification_time && stamp.time) RestoreModificationTime(directory, *stamp.time);
}

// The clock of a described repository's date and time lines; a commit time
// git did not give is noted in `outcome`.
ClockReading RepositoryClock(const StampSettings& settings, CommitTimeOnce& commit_time,
                             RepositoryOutcome& outcome) {
  if (settings.fixed_clock) return *settings.fixed_clock;
  if (!settings.commit_time) return ReadClock();
  if (const BasicResult<std::int64_t, GitQueryFailure>& seconds = commit_time.Seconds()) {
    return UtcClockReading(*seconds);
  }
  outcome.commit_time_unread = true;
  return ReadClock();
}

}  // namespace

RepositoryOutcome StampRepository(const FoundRepository& repository, const StampSettings& settings,
                                  const GitRunner& git) {
  const Directory& directory = *repository.directory;
  RepositoryOutcome outcome;
  outcome.path = repository.path;
  const StampTime stamp = ReadStampTime(directory, repository);
  const GitWorkTree work_tree{&directory, CeilingEntry(repository.git_ceiling, directory),
                              settings.git_time_limit, repository.release_wait,
                              RefusalAsWorkingDirectory(directory)};
  outcome.answer = QueryVersion(git, work_tree, settings.describe);
  if (const Result<Text>& version = outcome.answer.version) {
    // Only where the hash stands in, so a tagged repository reads nothing
    // more.
    outcome.shallow_untagged = !SplitDescribe(*version).tagged && IsShallowClone(directory);
    CommitTimeOnce commit_time(git, work_tree);
    const ClockReading clock = RepositoryClock(settings, commit_time, outcome);
    outcome.headers = WriteHeaders(directory, repository, stamp, *version,
                                   BuildHeaderText(*version, clock), settings);
    // A header of the project's own is most likely tracked, and the
    // repository's git set up as the project wants it: it is left alone.
    if (settings.hide_headers && outcome.headers->version_h != HeaderOutcome::kForeign &&
        outcome.headers->version_mb_h != HeaderOutcome::kForeign) {
      outcome.hidden = HideHeaders(git, work_tree);
    }
    if (!settings.templates.empty()) {
      StampTemplates(
          repository, settings, stamp.time,
          [&](const TemplateNeeds& needs) {
            return FactsFor(*version, clock, needs, settings, git, work_tree, outcome.answer,
                            commit_time);
          },
          outcome);
    }
    PutBackDirectoryTime(directory, stamp);
  }
  return outcome;
}

RepositoryOutcome StampFallback(const FoundRepository& tree, TextView text,
                                const StampSettings& settings) {
  const Directory& directory = *tree.directory;
  RepositoryOutcome outcome;
  outcome.path = tree.path;
  const StampTime stamp = ReadStampTime(directory, tree);
  outcome.answer.version = Text(text);
  const ClockReading clock = settings.fixed_clock.value_or(ReadClock());
  // Without .git there is no exclude file to hide the headers in.
  outcome.headers =
      WriteHeaders(directory, tree, stamp, text, BuildFallbackHeaderText(text, clock), settings);
  if (!settings.templates.empty()) {
    StampTemplates(
        tree, settings, stamp.time,
        [&](const TemplateNeeds& /*needs*/) {
          // The text names a release, as a tag would: its numbers are the
          // version's fields. There is no commit, and git is not asked.
          TemplateFacts facts;
          facts.header = FallbackHeaderValuesFor(text, clock);
          facts.tag = Text(text);
          facts.tagged = true;
          return facts;
        },
        outcome);
  }
  PutBackDirectoryTime(directory, stamp);
  return outcome;
}

}  // namespace verstamp
