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

HeaderOutcome WriteHeader(const Directory& repository, const NativeString& name,
                          const ExistingFile& existing, OwnershipTest is_own,
                          std::string_view bytes, std::optional<FileTime> stamp) {
  if (existing.kind == ExistingFile::Kind::kRefused) return HeaderOutcome::kNotCreated;
  if (existing.kind == ExistingFile::Kind::kReadable && !is_own(existing.head)) {
    return HeaderOutcome::kForeign;
  }
  switch (WriteReplacement(repository, name, bytes, existing, stamp)) {
    case WriteOutcome::kWritten:
      return HeaderOutcome::kWritten;
    case WriteOutcome::kNotCreated:
      return HeaderOutcome::kNotCreated;
    case WriteOutcome::kNotWritten:
      break;
  }
  return HeaderOutcome::kNotWritten;
}

}  // namespace

HeaderOutcomes WriteHeaderFiles(const Directory& repository, TextView version, TextView header,
                                const HeaderTimes& times) {
  const NativeString version_h = NativeFromAscii("version.h");
  const NativeString version_mb_h = NativeFromAscii("version_mb.h");
  const ExistingFile existing_h = InspectFile(repository, version_h, kHeadLimit);
  const ExistingFile existing_mb_h = InspectFile(repository, version_mb_h, kHeadLimit);
  const bool unchanged = existing_h.kind == ExistingFile::Kind::kReadable &&
                         HoldsLongVersion(existing_h.head, version);
  const auto stamp_for = [&](const ExistingFile& existing) -> std::optional<FileTime> {
    if (!times.rebuild_on_change) return times.back_date;
    if (!unchanged) return std::nullopt;
    return existing.modified ? existing.modified : times.back_date;
  };
  HeaderOutcomes outcomes;
  outcomes.version_h = WriteHeader(repository, version_h, existing_h, IsOwnVersionH,
                                   Utf16LeBytes(header), stamp_for(existing_h));
  outcomes.version_mb_h = WriteHeader(repository, version_mb_h, existing_mb_h, IsOwnVersionMbH,
                                      ToNarrowHeader(header), stamp_for(existing_mb_h));
  return outcomes;
}

}  // namespace verstamp
