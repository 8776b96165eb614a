#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_time.h"
#include "util/release_wait.h"

namespace verstamp {

// Replacing a file whole, as the headers, a template's output and git's
// exclude file are replaced.

// InspectFile, started again while it failed only for want of a descriptor
// and another job gives one back (see ReleaseWait).
inline ExistingFile InspectAfterRelease(const Directory& directory, const NativeString& name,
                                        std::size_t limit, ReleaseWait* release_wait) {
  return RetryAfterRelease(
      release_wait, [&] { return InspectFile(directory, name, limit); },
      [](const ExistingFile& existing) { return existing.exhausted; });
}

// InspectFileToRead, started again as InspectAfterRelease is: for a file
// that is only read.
inline ExistingFile InspectToReadAfterRelease(const Directory& directory, const NativeString& name,
                                              std::size_t limit, ReleaseWait* release_wait) {
  return RetryAfterRelease(
      release_wait, [&] { return InspectFileToRead(directory, name, limit); },
      [](const ExistingFile& existing) { return existing.exhausted; });
}

// The time a replaced file gets: `back_date`; under --rebuild-on-change the
// time of writing (nothing) when what it holds changes or it did not exist,
// and its own modification time when it already holds what is written.
inline std::optional<FileTime> ReplacementTime(std::optional<FileTime> back_date,
                                               bool rebuild_on_change, bool holds_the_same,
                                               const ExistingFile& existing) {
  if (!rebuild_on_change) return back_date;
  if (existing.kind != ExistingFile::Kind::kReadable || !holds_the_same) return std::nullopt;
  return existing.modified ? existing.modified : back_date;
}

// The time a template's output gets: ReplacementTime's, except that without
// --rebuild-on-change the output is never dated before its template. One
// older than its template (edited since) gets the time of writing: dated
// back, it would look older than what was built from the file it
// replaces, and the edit would never be built. Any other is dated back to
// the later of `back_date` and the template's time, so that the next run,
// with nothing edited, finds the output no older than its template and
// gives it the same time again.
inline std::optional<FileTime> TemplateOutputTime(std::optional<FileTime> back_date,
                                                  bool rebuild_on_change, bool holds_the_same,
                                                  const ExistingFile& existing,
                                                  std::optional<FileTime> template_modified) {
  if (rebuild_on_change || !back_date || !template_modified) {
    return ReplacementTime(back_date, rebuild_on_change, holds_the_same, existing);
  }
  if (existing.kind == ExistingFile::Kind::kReadable && existing.modified &&
      *existing.modified < *template_modified) {
    return std::nullopt;
  }
  return *back_date < *template_modified ? template_modified : back_date;
}

// WriteReplacement, started again while it failed only for want of a
// descriptor and another job gives one back (see ReleaseWait).
// `reason`, when given, gets the system's words for a failure.
inline WriteOutcome ReplaceWhole(const Directory& directory, const NativeString& name,
                                 std::string_view bytes, const ExistingFile& existing,
                                 std::optional<FileTime> time, ReleaseWait* release_wait,
                                 NativeString* reason = nullptr) {
  return RetryAfterRelease(
      release_wait,
      [&] { return WriteReplacement(directory, name, bytes, existing, time, reason); },
      [](WriteOutcome outcome) { return outcome == WriteOutcome::kExhausted; });
}

}  // namespace verstamp
