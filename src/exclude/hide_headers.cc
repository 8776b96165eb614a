#include "exclude/hide_headers.h"

#include <optional>
#include <string>

#include "exclude/exclude_lines.h"
#include "git/exclude_query.h"
#include "header/replacement.h"
#include "platform/directory_path.h"
#include "platform/file.h"

namespace verstamp {
namespace {

// The largest exclude file rewritten: the whole file is read before it is
// replaced, and one cut short would lose its end.
constexpr std::size_t kExcludeByteLimit = std::size_t{1} << 20;

// A failure of one step, said with what it was doing: `what` in verstamp's
// words, then the step's own reason where it gave one.
Failure FailedAt(std::string_view what, const NativeString& reason, bool exhausted = false) {
  NativeString said = NativeFromAscii(what);
  if (!reason.empty()) said += NativeFromAscii(": ") + reason;
  return Failure{exhausted ? FailureKind::kExhausted : FailureKind::kRefused, std::move(said)};
}

Failure FailedAt(std::string_view what, const Failure& failure) {
  return FailedAt(what, failure.reason, failure.kind == FailureKind::kExhausted);
}

// "info" is made only when nothing stands under that name; a link there is
// refused, as OpenSubdirectory refuses every link.
Result<Directory> OpenInfo(const Directory& git_directory) {
  const NativeString info = NativeFromAscii("info");
  Result<Directory> opening = OpenSubdirectory(git_directory, info);
  if (!opening && !IsExhausted(opening) && !HasEntry(git_directory, info)) {
    if (const Result<void> made = MakeSubdirectory(git_directory, info); !made) {
      return FailedAt("info cannot be made", made.error());
    }
    opening = OpenSubdirectory(git_directory, info);
  }
  if (!opening) return FailedAt("info cannot be opened", opening.error());
  return opening;
}

// What a killed run left in "info" while it replaced the file: the walk
// never lists a git directory, so it is listed here.
void RemoveLeftovers(const Directory& info) {
  const Result<Listing> listing = ListSubdirectories(info);
  if (listing && !listing->leftover_temporaries.empty()) {
    RemoveLeftoverTemporaries(info, listing->leftover_temporaries);
  }
}

// The file as it is, or why it is not to be replaced.
Result<ExistingFile> InspectExclude(const Directory& info, const NativeString& name,
                                    ReleaseWait* release_wait) {
  ExistingFile existing = InspectAfterRelease(info, name, kExcludeByteLimit + 1, release_wait);
  if (existing.kind == ExistingFile::Kind::kRefused) {
    return FailedAt("info/exclude is not replaced", existing.reason, existing.exhausted);
  }
  if (existing.head.size() > kExcludeByteLimit) {
    return FailedAt("info/exclude is larger than 1 MiB", NativeString());
  }
  return existing;
}

}  // namespace

// What is trusted: git's answer names the git directory of the repository the
// walk found, the one whose .git entry points there. git itself writes the
// index, the refs and the objects of every commit into it, so whoever can
// commit in this work tree may write there already; git is run with the
// environment cleaned and under the ceiling, so nothing but the repository's
// own .git steers its answer. What is not trusted is that the answer names
// an exclude file: only a file named "exclude" in a directory named "info"
// is written, "info" is made only where nothing stands under that name and
// refused when it is a link, and the file itself is never a link, a device
// or anything but a regular file (InspectFile, WriteReplacement).
//
// Each step that failed for want of a descriptor starts again once another
// job has ended, while one runs (see ReleaseWait).
Result<void> HideHeaders(const GitRunner& git, const GitWorkTree& work_tree) {
  ReleaseWait* const release_wait = work_tree.release_wait;
  const Result<std::string> directory = QueryExcludeDirectory(git, work_tree);
  if (!directory) return directory.error();
  const NativeString path = NativePathFromOutput(*directory);
  const Result<Directory> git_directory = RetryAfterRelease(
      release_wait, [&] { return OpenDirectoryAtPath(*work_tree.directory, path); },
      IsExhausted<Directory>);
  if (!git_directory) {
    return FailedAt("the git directory git named cannot be opened", git_directory.error());
  }
  const Result<Directory> info = RetryAfterRelease(
      release_wait, [&] { return OpenInfo(*git_directory); }, IsExhausted<Directory>);
  if (!info) return info.error();
  RemoveLeftovers(*info);
  const NativeString name = NativeFromAscii("exclude");
  const Result<ExistingFile> existing = InspectExclude(*info, name, release_wait);
  if (!existing) return existing.error();
  const std::string text = WithHiddenHeaders(existing->head);
  if (existing->kind == ExistingFile::Kind::kReadable && text == existing->head) return {};
  NativeString reason;
  const WriteOutcome written =
      ReplaceWhole(*info, name, text, *existing, std::nullopt, release_wait, &reason);
  if (written != WriteOutcome::kWritten) {
    return FailedAt("info/exclude is not replaced", reason, written == WriteOutcome::kExhausted);
  }
  return {};
}

}  // namespace verstamp
