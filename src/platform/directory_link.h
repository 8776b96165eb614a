#pragma once

#include <cstdint>

namespace verstamp {

// Windows file attribute bits and reparse tags, as a directory listing
// reports them.
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kReparseTagNameSurrogate = 0x20000000;

// Whether a listed entry is a directory the walk goes into. Symbolic links
// and junctions carry the directory bit too, but they name another place (a
// "name surrogate" reparse tag) and are not followed. Other reparse points,
// such as cloud-file placeholders or deduplicated folders, are ordinary
// directories. A reparse point without a tag is one whose kind is unknown
// (Wine reports a POSIX symbolic link so): it counts as a link, since
// following a link by mistake can lead anywhere.
constexpr bool IsWalkableDirectory(std::uint32_t attributes, std::uint32_t reparse_tag) {
  if ((attributes & kAttributeDirectory) == 0) return false;
  if ((attributes & kAttributeReparsePoint) == 0) return true;
  return reparse_tag != 0 && (reparse_tag & kReparseTagNameSurrogate) == 0;
}

}  // namespace verstamp
