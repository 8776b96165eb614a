#include "header/header_files.h"

#include <utility>

#include "git/version_line.h"
#include "header/existing_header.h"
#include "header/narrow_header.h"
#include "header/replacement.h"
#include "platform/file.h"

namespace verstamp {
namespace {

// Enough for the first two lines of any header verstamp writes. A version
// is at most kVersionLineUnitLimit UTF-16 units, and one unit takes at most
// 8 bytes inside a literal: two bytes of a double-byte code page, each as an
// octal escape (version.h takes 4: an escaped character in UTF-16LE). Each of
// the two lines holds the version once, with a name of a few dozen bytes.
constexpr std::size_t kHeadLimit = 2 * (kVersionLineUnitLimit * 8 + 64);

// How one header is told apart from the project's own files, and whether
// it holds a version.
struct HeaderKind {
  bool (*is_own)(std::string_view bytes);
  bool (*holds_version)(std::string_view bytes, TextView version);
};

constexpr HeaderKind kVersionH{IsOwnVersionH, HoldsLongVersion};
constexpr HeaderKind kVersionMbH{IsOwnVersionMbH, HoldsNarrowLongVersion};

// Looks at the header just before it is replaced, so that the time it gets
// follows from what this very file held, also while another run writes it.
HeaderOutcome WriteHeader(const Directory& repository, const NativeString& name,
                          const HeaderKind& kind, TextView version, std::string_view bytes,
                          const HeaderTimes& times, ReleaseWait* release_wait) {
  const ExistingFile existing = InspectAfterRelease(repository, name, kHeadLimit, release_wait);
  if (existing.kind == ExistingFile::Kind::kRefused) return HeaderOutcome::kNotCreated;
  const bool readable = existing.kind == ExistingFile::Kind::kReadable;
  if (readable && !kind.is_own(existing.head)) return HeaderOutcome::kForeign;
  const std::optional<FileTime> stamp =
      ReplacementTime(times.back_date, times.rebuild_on_change,
                      readable && kind.holds_version(existing.head, version), existing);
  const WriteOutcome written = ReplaceWhole(repository, name, bytes, existing, stamp, release_wait);
  switch (written) {
    case WriteOutcome::kWritten:
      return HeaderOutcome::kWritten;
    case WriteOutcome::kNotCreated:
    case WriteOutcome::kExhausted:
      return HeaderOutcome::kNotCreated;
    case WriteOutcome::kNotWritten:
      break;
  }
  return HeaderOutcome::kNotWritten;
}

}  // namespace

std::optional<FileTime> EarliestOwnHeaderTime(const Directory& repository) {
  std::optional<FileTime> earliest;
  for (const auto& [name, kind] :
       {std::pair{"version.h", &kVersionH}, std::pair{"version_mb.h", &kVersionMbH}}) {
    const ExistingFile existing = InspectFile(repository, NativeFromAscii(name), kHeadLimit);
    if (existing.kind != ExistingFile::Kind::kReadable || !existing.modified ||
        existing.head.empty() || !kind->is_own(existing.head)) {
      continue;
    }
    if (!earliest || *existing.modified < *earliest) earliest = existing.modified;
  }
  return earliest;
}

HeaderOutcomes WriteHeaderFiles(const Directory& repository, TextView version, TextView header,
                                const HeaderTimes& times, ReleaseWait* release_wait) {
  HeaderOutcomes outcomes;
  outcomes.version_h = WriteHeader(repository, NativeFromAscii("version.h"), kVersionH, version,
                                   Utf16LeBytes(header), times, release_wait);
  outcomes.version_mb_h = WriteHeader(repository, NativeFromAscii("version_mb.h"), kVersionMbH,
                                      version, ToNarrowHeader(header), times, release_wait);
  return outcomes;
}

}  // namespace verstamp
