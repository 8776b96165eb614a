#pragma once

#include <optional>

#include "git/version_query.h"
#include "header/header_files.h"
#include "platform/failure.h"
#include "platform/native_string.h"
#include "stamp/template_files.h"

namespace verstamp {

// What stamping one repository came to: a plain value, made by the steps
// and turned into the console line in one place (ConsoleLine).
struct RepositoryOutcome {
  NativeString path;  // as the walk formed it, and as it is printed
  VersionAnswer answer;
  // Nothing when there was no version, and so nothing to write.
  std::optional<HeaderOutcomes> headers;
  // With --commit-time: git gave no time of HEAD's commit, so the date and
  // time lines are the clock's.
  bool commit_time_unread = false;
  // Whether the commit hash stands in for a version because the repository
  // is a shallow clone (IsShallowClone): its history may end before the
  // tag that would describe HEAD.
  bool shallow_untagged = false;
  // Whether the headers were listed in the exclude file (HideHeaders);
  // nothing when they were not to be.
  std::optional<Result<void>> hidden;
  // What became of each template the repository holds (--template), and
  // what standard error says of them, after "verstamp: ".
  std::vector<TemplateOutcome> templates;
  std::vector<NativeString> template_messages;

  friend bool operator==(const RepositoryOutcome&, const RepositoryOutcome&) = default;
};

}  // namespace verstamp
