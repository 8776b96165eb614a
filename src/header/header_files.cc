#include "header/header_files.h"

#include "header/existing_header.h"
#include "header/narrow_header.h"
#include "platform/file.h"

namespace verstamp {
namespace {

// Enough for the first two lines of any header verstamp writes: each holds
// at most about 1,050 UTF-16 units.
constexpr std::size_t kHeadLimit = 8192;

using OwnershipTest = bool (*)(std::string_view);

bool AwaitRelease(ReleaseWait* release_wait) {
  return release_wait != nullptr && release_wait->JobAwaitsRelease();
}

ExistingFile Inspect(const Directory& repository, const NativeString& name,
                     ReleaseWait* release_wait) {
  for (;;) {
    ExistingFile existing = InspectFile(repository, name, kHeadLimit);
    if (!existing.exhausted || !AwaitRelease(release_wait)) return existing;
  }
}

HeaderOutcome WriteHeader(const Directory& repository, const NativeString& name,
                          const ExistingFile& existing, OwnershipTest is_own,
                          std::string_view bytes, std::optional<FileTime> stamp,
                          ReleaseWait* release_wait) {
  if (existing.kind == ExistingFile::Kind::kRefused) return HeaderOutcome::kNotCreated;
  if (existing.kind == ExistingFile::Kind::kReadable && !is_own(existing.head)) {
    return HeaderOutcome::kForeign;
  }
  WriteOutcome written = WriteReplacement(repository, name, bytes, existing, stamp);
  // Nothing was made: the replacement starts again.
  while (written == WriteOutcome::kExhausted && AwaitRelease(release_wait)) {
    written = WriteReplacement(repository, name, bytes, existing, stamp);
  }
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

HeaderOutcomes WriteHeaderFiles(const Directory& repository, TextView version, TextView header,
                                const HeaderTimes& times, ReleaseWait* release_wait) {
  const NativeString version_h = NativeFromAscii("version.h");
  const NativeString version_mb_h = NativeFromAscii("version_mb.h");
  const ExistingFile existing_h = Inspect(repository, version_h, release_wait);
  const ExistingFile existing_mb_h = Inspect(repository, version_mb_h, release_wait);
  const bool unchanged = existing_h.kind == ExistingFile::Kind::kReadable &&
                         HoldsLongVersion(existing_h.head, version);
  const auto stamp_for = [&](const ExistingFile& existing) -> std::optional<FileTime> {
    if (!times.rebuild_on_change) return times.back_date;
    if (!unchanged) return std::nullopt;
    return existing.modified ? existing.modified : times.back_date;
  };
  HeaderOutcomes outcomes;
  outcomes.version_h = WriteHeader(repository, version_h, existing_h, IsOwnVersionH,
                                   Utf16LeBytes(header), stamp_for(existing_h), release_wait);
  outcomes.version_mb_h =
      WriteHeader(repository, version_mb_h, existing_mb_h, IsOwnVersionMbH, ToNarrowHeader(header),
                  stamp_for(existing_mb_h), release_wait);
  return outcomes;
}

}  // namespace verstamp
