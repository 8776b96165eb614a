#include "header/header_files.h"

#include "header/narrow_header.h"
#include "platform/file.h"

namespace verstamp {
namespace {

HeaderOutcome WriteHeader(const NativeString& path, std::string_view bytes,
                          std::optional<FileTime> stamp) {
  switch (WriteWholeFile(path, bytes)) {
    case WriteOutcome::kWritten:
      if (stamp) StampFileTimes(path, *stamp);
      return HeaderOutcome::kWritten;
    case WriteOutcome::kOpenFailed:
      return HeaderOutcome::kNotCreated;
    case WriteOutcome::kWriteFailed:
      break;
  }
  return HeaderOutcome::kNotWritten;
}

}  // namespace

std::string Utf16LeBytes(TextView text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

HeaderOutcomes WriteHeaderFiles(const NativeString& repository, TextView header,
                                std::optional<FileTime> stamp) {
  HeaderOutcomes outcomes;
  outcomes.version_h =
      WriteHeader(JoinPath(repository, NativeFromAscii("version.h")), Utf16LeBytes(header), stamp);
  outcomes.version_mb_h = WriteHeader(JoinPath(repository, NativeFromAscii("version_mb.h")),
                                      ToNarrowHeader(header), stamp);
  return outcomes;
}

}  // namespace verstamp
