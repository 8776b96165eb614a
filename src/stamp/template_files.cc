#include "stamp/template_files.h"

#include <algorithm>

#include "header/replacement.h"
#include "platform/file.h"
#include "stamp/written_files.h"
#include "templates/template_error.h"
#include "templates/template_fill.h"
#include "templates/template_path.h"

namespace verstamp {
namespace {

// The largest template read: it is read whole, and one cut short would be
// written out cut short.
constexpr std::size_t kTemplateByteLimit = std::size_t{1} << 20;

// Opens the folders of `parts` (all but the last) below `repository`: the
// innermost, or no directory when there are none. Nothing when one is
// missing; a refused one (a link, a file) is an error.
Result<std::optional<std::optional<Directory>>> OpenFolders(const Directory& repository,
                                                            const std::vector<NativeString>& parts,
                                                            ReleaseWait* release_wait) {
  std::optional<Directory> folder;
  for (std::size_t part = 0; part + 1 < parts.size(); ++part) {
    const Directory& parent = folder ? *folder : repository;
    Result<Directory> opened = RetryAfterRelease(
        release_wait, [&] { return OpenSubdirectory(parent, parts[part]); },
        IsExhausted<Directory>);
    if (!opened) {
      // Looked at without following a link: a dangling one is no missing
      // folder, but a link, refused as a live one is.
      if (InspectAfterRelease(parent, parts[part], 0, release_wait).kind ==
          ExistingFile::Kind::kMissing) {
        return std::optional<std::optional<Directory>>();
      }
      return opened.error();
    }
    folder = std::move(*opened);
  }
  return std::optional<std::optional<Directory>>(std::move(folder));
}

TemplateOutcome::Kind WriteOutput(const Directory& folder, const NativeString& name,
                                  const std::string& bytes, std::optional<FileTime> back_date,
                                  bool rebuild_on_change, std::optional<FileTime> template_modified,
                                  ReleaseWait* release_wait) {
  const ExistingFile existing = InspectAfterRelease(folder, name, bytes.size() + 1, release_wait);
  if (existing.kind == ExistingFile::Kind::kRefused) return TemplateOutcome::Kind::kNotCreated;
  const std::optional<FileTime> stamp = TemplateOutputTime(
      back_date, rebuild_on_change, existing.head == bytes, existing, template_modified);
  const WriteOutcome written = ReplaceWhole(folder, name, bytes, existing, stamp, release_wait);
  switch (written) {
    case WriteOutcome::kWritten:
      return TemplateOutcome::Kind::kWritten;
    case WriteOutcome::kNotCreated:
    case WriteOutcome::kExhausted:
      return TemplateOutcome::Kind::kNotCreated;
    case WriteOutcome::kNotWritten:
      break;
  }
  return TemplateOutcome::Kind::kNotWritten;
}

}  // namespace

TemplateReport ReadTemplates(const Directory& repository, const NativeString& path,
                             const std::vector<TemplateSetting>& settings,
                             ReleaseWait* release_wait) {
  TemplateReport report;
  for (const TemplateSetting& setting : settings) {
    const std::vector<NativeString> parts = RelativePathParts(setting.path);
    const NativeString shown = JoinPath(path, setting.path);
    const auto fail = [&](std::string_view reason) {
      report.outcomes.push_back(
          TemplateOutcome{setting.output, TemplateOutcome::Kind::kTemplateError});
      report.messages.push_back(shown + NativeFromAscii(": ") + NativeFromAscii(reason));
    };
    Result<std::optional<std::optional<Directory>>> opened =
        OpenFolders(repository, parts, release_wait);
    if (!opened) {
      fail("a folder of its path is a link or no directory");
      continue;
    }
    if (!*opened) continue;
    std::optional<Directory>& folder = **opened;
    const ExistingFile existing = InspectToReadAfterRelease(
        folder ? *folder : repository, parts.back(), kTemplateByteLimit + 1, release_wait);
    if (existing.kind == ExistingFile::Kind::kMissing) continue;
    if (existing.kind == ExistingFile::Kind::kRefused) {
      fail("not read: a link, not a regular file, or not readable");
      continue;
    }
    if (existing.head.size() > kTemplateByteLimit) {
      fail("larger than 1 MiB");
      continue;
    }
    BasicResult<DecodedTemplate, TemplateError> decoded = DecodeTemplate(existing.head);
    if (!decoded) {
      fail(TemplateErrorText(decoded.error()));
      continue;
    }
    report.found.push_back(
        FoundTemplate{&setting, std::move(folder), std::move(*decoded), existing.modified});
  }
  return report;
}

TemplateNeeds NeedsOf(const std::vector<FoundTemplate>& found) {
  TemplateNeeds needs;
  for (const FoundTemplate& one : found) {
    const std::vector<std::string> names = NamesUsed(one.decoded.text);
    needs.commit = needs.commit || UsesValueOf(names, "COMMIT");
    needs.commit_time = needs.commit_time || UsesValueOf(names, "COMMIT_TIME_T") ||
                        UsesValueOf(names, "COMMIT_DATE");
  }
  return needs;
}

void WriteTemplates(const Directory& repository, TemplateReport& report, const NativeString& path,
                    const TemplateFacts& facts, std::optional<FileTime> back_date,
                    bool rebuild_on_change, ReleaseWait* release_wait) {
  const std::vector<TemplateValue> values = TemplateValues(facts);
  // The headers are written by now.
  WrittenFiles written(repository);
  for (FoundTemplate& one : report.found) {
    const TemplateSetting& setting = *one.setting;
    BasicResult<FilledTemplate, TemplateError> filled = FillTemplate(one.decoded, values);
    if (!filled) {
      report.outcomes.push_back(
          TemplateOutcome{setting.output, TemplateOutcome::Kind::kTemplateError});
      report.messages.push_back(JoinPath(path, setting.path) + NativeFromAscii(": ") +
                                NativeFromAscii(TemplateErrorText(filled.error())));
      continue;
    }
    for (const std::string& warning : filled->warnings) {
      NativeString message = path + NativeFromAscii(": ") + NativeFromAscii(warning);
      if (std::find(report.messages.begin(), report.messages.end(), message) ==
          report.messages.end()) {
        report.messages.push_back(std::move(message));
      }
    }
    const NativeString name = RelativePathParts(setting.output).back();
    const Directory& folder = one.folder ? *one.folder : repository;
    if (written.Reaches(folder, name)) {
      report.outcomes.push_back(
          TemplateOutcome{setting.output, TemplateOutcome::Kind::kNotCreated});
      report.messages.push_back(
          JoinPath(path, setting.path) +
          NativeFromAscii(
              ": its output is the same file as version.h, version_mb.h or an earlier output"));
      continue;
    }
    report.outcomes.push_back(TemplateOutcome{
        setting.output, WriteOutput(folder, name, filled->bytes, back_date, rebuild_on_change,
                                    one.modified, release_wait)});
    written.Add(folder, name);
  }
  report.found.clear();
}

}  // namespace verstamp
