#pragma once

#include <array>
#include <cstdint>

namespace verstamp {

// How a header is replaced on Windows: the attributes its temporary file is
// made with, and which failures of the rename over it are tried again.

// Windows file attribute bits, as GetFileInformationByHandle reports them.
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kAttributeTemporary = 0x100;
inline constexpr std::uint32_t kAttributeNotContentIndexed = 0x2000;

// The attributes of the file being replaced that its replacement is made
// with. CreateFileW takes attributes and flags in one argument, and many
// attribute bits are flags there (0x20000000, "strictly sequential", is
// FILE_FLAG_NO_BUFFERING, which makes an unaligned write fail), so only
// attributes a new file takes are passed. Those the file system decides
// (directory, reparse point, sparse, compressed, encrypted, offline, the
// cloud-file states) are left to it. A read-only header never gets here: it
// is refused before any temporary file is made.
constexpr std::uint32_t TemporaryFileAttributes(std::uint32_t existing) {
  constexpr std::uint32_t kKept = kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                  kAttributeArchive | kAttributeTemporary |
                                  kAttributeNotContentIndexed;
  const std::uint32_t kept = existing & kKept;
  return kept != 0 ? kept : kAttributeNormal;
}

// Windows error codes of a rename that another program's brief hold on the
// new file or on the header makes fail: a virus scanner or indexer that
// opens a file as soon as it is written, or a delete still pending.
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;

constexpr bool IsPassingHold(std::uint32_t error) {
  return error == kErrorSharingViolation || error == kErrorAccessDenied ||
         error == kErrorLockViolation;
}

// The pauses, in milliseconds, before each further try of a rename that
// failed so: five tries within about a tenth of a second, so that a header
// another program keeps open is reported without holding the run up.
inline constexpr std::array<std::uint32_t, 4> kReplaceRetryPauses = {5, 15, 30, 45};

}  // namespace verstamp
