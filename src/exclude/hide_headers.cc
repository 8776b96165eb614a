#include "exclude/hide_headers.h"

#include "exclude/exclude_lines.h"
#include "git/exclude_query.h"
#include "platform/directory_path.h"
#include "platform/file.h"

namespace verstamp {
namespace {

// The largest exclude file rewritten: the whole file is read before it is
// replaced, and one cut short would lose its end.
constexpr std::size_t kExcludeByteLimit = std::size_t{1} << 20;

// Each step that failed for want of a descriptor starts again once another
// job has ended, while one runs (see ReleaseWait).
DirectoryOpening OpenGitDirectory(const Directory& work_tree, const NativeString& path,
                                  ReleaseWait* release_wait) {
  for (;;) {
    DirectoryOpening opening = OpenDirectoryAtPath(work_tree, path);
    if (opening.status != DirectoryOpening::Status::kExhausted || !JobAwaitsRelease(release_wait)) {
      return opening;
    }
  }
}

// "info" is made only when nothing stands under that name; a link there is
// refused, as OpenSubdirectory refuses every link.
DirectoryOpening OpenInfo(const Directory& git_directory, ReleaseWait* release_wait) {
  const NativeString info = NativeFromAscii("info");
  for (;;) {
    DirectoryOpening opening = OpenSubdirectory(git_directory, info);
    if (opening.status == DirectoryOpening::Status::kRefused && !HasEntry(git_directory, info) &&
        MakeSubdirectory(git_directory, info)) {
      opening = OpenSubdirectory(git_directory, info);
    }
    if (opening.status != DirectoryOpening::Status::kExhausted || !JobAwaitsRelease(release_wait)) {
      return opening;
    }
  }
}

ExistingFile InspectExclude(const Directory& info, const NativeString& name,
                            ReleaseWait* release_wait) {
  for (;;) {
    ExistingFile existing = InspectFile(info, name, kExcludeByteLimit + 1);
    if (!existing.exhausted || !JobAwaitsRelease(release_wait)) return existing;
  }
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
HideOutcome HideHeaders(const GitRunner& git, const GitWorkTree& work_tree) {
  const std::optional<std::string> directory = QueryExcludeDirectory(git, work_tree);
  if (!directory) return HideOutcome::kNotListed;
  const DirectoryOpening git_directory = OpenGitDirectory(
      *work_tree.directory, NativePathFromOutput(*directory), work_tree.release_wait);
  if (git_directory.status != DirectoryOpening::Status::kOpened) return HideOutcome::kNotListed;
  const DirectoryOpening info = OpenInfo(git_directory.directory, work_tree.release_wait);
  if (info.status != DirectoryOpening::Status::kOpened) return HideOutcome::kNotListed;
  const NativeString name = NativeFromAscii("exclude");
  const ExistingFile existing = InspectExclude(info.directory, name, work_tree.release_wait);
  if (existing.kind == ExistingFile::Kind::kRefused || existing.head.size() > kExcludeByteLimit) {
    return HideOutcome::kNotListed;
  }
  const std::string text = WithHiddenHeaders(existing.head);
  if (existing.kind == ExistingFile::Kind::kReadable && text == existing.head) {
    return HideOutcome::kListed;
  }
  WriteOutcome written = WriteReplacement(info.directory, name, text, existing, std::nullopt);
  while (written == WriteOutcome::kExhausted && JobAwaitsRelease(work_tree.release_wait)) {
    written = WriteReplacement(info.directory, name, text, existing, std::nullopt);
  }
  return written == WriteOutcome::kWritten ? HideOutcome::kListed : HideOutcome::kNotListed;
}

}  // namespace verstamp
