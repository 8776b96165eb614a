#pragma once

#include <optional>
#include <string>

#include "platform/file_time.h"
#include "platform/native_string.h"
#include "util/text.h"

namespace verstamp {

// What became of one header file.
enum class HeaderOutcome {
  kWritten,
  kNotCreated,  // it could not be opened for writing and is untouched
  kNotWritten,  // it was opened, the write failed, and it was left empty
};

struct HeaderOutcomes {
  HeaderOutcome version_h = HeaderOutcome::kWritten;
  HeaderOutcome version_mb_h = HeaderOutcome::kWritten;

  friend bool operator==(const HeaderOutcomes&, const HeaderOutcomes&) = default;
};

// version.h as bytes: UTF-16 little-endian, no byte-order mark.
std::string Utf16LeBytes(TextView text);

// Writes version.h and version_mb.h into `repository` and stamps each one
// written with `stamp`. A failure with one file never stops the other.
HeaderOutcomes WriteHeaderFiles(const NativeString& repository, TextView header,
                                std::optional<FileTime> stamp);

}  // namespace verstamp
