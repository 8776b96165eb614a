#include "version/header_files.h"

#include "framework/file.h"
#include "version/narrow_header.h"

namespace verstamp {
namespace {

void WriteHeader(const NativeString& path, std::string_view bytes, std::string_view file_name,
                 std::optional<FileTime> stamp, NativeString& console) {
  switch (WriteWholeFile(path, bytes)) {
    case WriteOutcome::kWritten:
      if (stamp) StampFileTimes(path, *stamp);
      return;
    case WriteOutcome::kOpenFailed:
      AppendAscii(console, "create ");
      break;
    case WriteOutcome::kWriteFailed:
      AppendAscii(console, "write ");
      break;
  }
  AppendAscii(console, file_name);
  AppendAscii(console, " ERROR");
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

void WriteHeaderFiles(const NativeString& repository, TextView header,
                      std::optional<FileTime> stamp, NativeString& console) {
  WriteHeader(JoinPath(repository, NativeFromAscii("version.h")), Utf16LeBytes(header), "version.h",
              stamp, console);
  WriteHeader(JoinPath(repository, NativeFromAscii("version_mb.h")), ToNarrowHeader(header),
              "version_mb.h", stamp, console);
}

}  // namespace verstamp
