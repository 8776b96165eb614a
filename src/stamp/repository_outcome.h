#pragma once

#include <optional>

#include "exclude/hide_headers.h"
#include "git/version_query.h"
#include "header/header_files.h"
#include "platform/native_string.h"

namespace verstamp {

// What stamping one repository came to: a plain value, made by the steps
// and turned into the console line in one place (ConsoleLine).
struct RepositoryOutcome {
  NativeString path;  // as the walk formed it, and as it is printed
  VersionAnswer answer;
  // Nothing when there was no version, and so nothing to write.
  std::optional<HeaderOutcomes> headers;
  // Nothing when the headers were not to be listed in the exclude file.
  std::optional<HideOutcome> hidden;

  friend bool operator==(const RepositoryOutcome&, const RepositoryOutcome&) = default;
};

}  // namespace verstamp
