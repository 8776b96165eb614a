#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/file_time.h"
#include "platform/native_string.h"
#include "templates/template_encoding.h"
#include "templates/template_facts.h"
#include "templates/template_path.h"
#include "util/release_wait.h"

namespace verstamp {

// What became of one template that a repository holds.
struct TemplateOutcome {
  enum class Kind {
    kWritten,
    kTemplateError,  // the template could not be read or filled: nothing written
    kNotCreated,     // the file may not be written (a link, ...) and is untouched
    kNotWritten,     // writing or replacing it failed; it is as it was
  };
  NativeString output;  // as the setting gives it
  Kind kind = Kind::kWritten;

  friend bool operator==(const TemplateOutcome&, const TemplateOutcome&) = default;
};

// A template found in a repository, read and decoded, with the folder it
// stands in held open for the file it makes (nothing: the repository's own).
struct FoundTemplate {
  const TemplateSetting* setting = nullptr;
  std::optional<Directory> folder;
  DecodedTemplate decoded;
  // The template's last modification time, which its output is compared with.
  std::optional<FileTime> modified;
};

// What reading and filling the templates came to: the found ones, those
// that failed, and what standard error says after "verstamp: ".
struct TemplateReport {
  std::vector<FoundTemplate> found;
  std::vector<TemplateOutcome> outcomes;
  std::vector<NativeString> messages;
};

// Reads each template that `repository` (printed as `path`) holds; one it
// does not hold is no error and gives nothing. A folder of the path or the
// template itself that is a link (a dangling one included), or anything but
// a directory or a regular file, is refused.
TemplateReport ReadTemplates(const Directory& repository, const NativeString& path,
                             const std::vector<TemplateSetting>& settings,
                             ReleaseWait* release_wait);

// Which facts the found templates need beyond those describe gives.
struct TemplateNeeds {
  bool commit = false;
  bool commit_time = false;
};
TemplateNeeds NeedsOf(const std::vector<FoundTemplate>& found);

// Fills each found template from `facts` and writes the file it makes, as
// the headers are written: back-dated to `back_date`, unless the template
// was changed after the file it replaces (TemplateOutputTime), and with
// `rebuild_on_change` a file whose bytes differ (or that did not exist)
// keeps the time of writing, one that holds the same bytes the times it has.
// A template that would make more than kFilledTemplateByteLimit bytes, or
// uses a value git did not give, makes no file.
void WriteTemplates(const Directory& repository, TemplateReport& report, const NativeString& path,
                    const TemplateFacts& facts, std::optional<FileTime> back_date,
                    bool rebuild_on_change, ReleaseWait* release_wait);

}  // namespace verstamp
