#include "git/index_gitlinks.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace verstamp {
namespace {

constexpr std::uint32_t kGitlinkMode = 0160000;
constexpr std::uint32_t kModeTypeMask = 0170000;
// ctime, mtime (seconds and nanoseconds), dev, ino, mode, uid, gid, size.
constexpr std::size_t kStatBytes = 40;
constexpr std::size_t kModeOffset = 24;
constexpr std::uint16_t kNameLengthMask = 0x0fff;
constexpr std::uint16_t kExtendedFlag = 0x4000;
constexpr std::size_t kHeaderBytes = 12;
// The extension of a split index, which names the shared index.
constexpr std::string_view kSplitIndexSignature = "link";

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::uint16_t BigEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                    static_cast<unsigned char>(bytes[at + 1]));
}

std::string SharedIndexName(std::string_view hash) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string name = "sharedindex.";
  for (const char byte : hash) {
    const auto unit = static_cast<unsigned char>(byte);
    name.push_back(kDigits[unit >> 4]);
    name.push_back(kDigits[unit & 0x0fU]);
  }
  return name;
}

// git's offset varint of index version 4; nothing past the end.
std::optional<std::size_t> ReadVarint(std::string_view bytes, std::size_t& at) {
  if (at >= bytes.size()) return std::nullopt;
  auto unit = static_cast<unsigned char>(bytes[at++]);
  std::size_t value = unit & 0x7fU;
  while ((unit & 0x80U) != 0) {
    if (at >= bytes.size() || value > (SIZE_MAX >> 8)) return std::nullopt;
    unit = static_cast<unsigned char>(bytes[at++]);
    value = ((value + 1) << 7) | (unit & 0x7fU);
  }
  return value;
}

// The gitlinks with entries `hash_bytes` long, or nothing where the file
// does not read whole so.
std::optional<IndexGitlinks> ReadWithHashSize(std::string_view bytes, std::size_t hash_bytes) {
  if (bytes.size() < kHeaderBytes + hash_bytes || bytes.substr(0, 4) != "DIRC") {
    return std::nullopt;
  }
  const std::uint32_t version = BigEndian32(bytes, 4);
  if (version < 2 || version > 4) return std::nullopt;
  const std::uint32_t count = BigEndian32(bytes, 8);
  const std::size_t end = bytes.size() - hash_bytes;
  IndexGitlinks gitlinks;
  std::string previous_path;
  std::size_t at = kHeaderBytes;
  for (std::uint32_t entry = 0; entry < count; ++entry) {
    const std::size_t start = at;
    if (end - at < kStatBytes + hash_bytes + 2) return std::nullopt;
    const std::uint32_t mode = BigEndian32(bytes, at + kModeOffset);
    at += kStatBytes + hash_bytes;
    const std::uint16_t flags = BigEndian16(bytes, at);
    at += 2;
    if ((flags & kExtendedFlag) != 0) {
      if (version < 3 || end - at < 2) return std::nullopt;
      at += 2;
    }
    std::string path;
    if (version == 4) {
      const std::optional<std::size_t> strip = ReadVarint(bytes, at);
      if (!strip || *strip > previous_path.size()) return std::nullopt;
      const std::size_t nul = bytes.find('\0', at);
      if (nul == std::string_view::npos || nul >= end) return std::nullopt;
      path = previous_path.substr(0, previous_path.size() - *strip);
      path.append(bytes.substr(at, nul - at));
      at = nul + 1;
    } else {
      const std::size_t nul = bytes.find('\0', at);
      if (nul == std::string_view::npos || nul >= end) return std::nullopt;
      const std::size_t length = flags & kNameLengthMask;
      if (length != kNameLengthMask && nul - at != length) return std::nullopt;
      path = std::string(bytes.substr(at, nul - at));
      // Each entry is padded with NULs to a multiple of eight bytes.
      at = start + ((nul - start + 8) & ~std::size_t{7});
      if (at > end) return std::nullopt;
    }
    if (path.empty()) return std::nullopt;
    if ((mode & kModeTypeMask) == kGitlinkMode) gitlinks.paths.push_back(path);
    previous_path = std::move(path);
  }
  while (at < end) {
    if (end - at < 8) return std::nullopt;
    const std::string_view signature = bytes.substr(at, 4);
    const std::uint32_t size = BigEndian32(bytes, at + 4);
    at += 8;
    if (size > end - at) return std::nullopt;
    if (signature == kSplitIndexSignature) {
      if (size < hash_bytes) return std::nullopt;
      gitlinks.shared_index = SharedIndexName(bytes.substr(at, hash_bytes));
    }
    at += size;
  }
  return gitlinks;
}

}  // namespace

IndexGitlinks GitlinksOfIndex(std::string_view bytes) {
  constexpr std::array<std::size_t, 2> kHashSizes = {20, 32};
  std::optional<IndexGitlinks> found;
  for (const std::size_t hash_bytes : kHashSizes) {
    std::optional<IndexGitlinks> read = ReadWithHashSize(bytes, hash_bytes);
    if (!read) continue;
    // Both sizes read the file whole: which one is meant is not known.
    if (found) return UnknownGitlinks();
    found = std::move(read);
  }
  if (!found) return UnknownGitlinks();
  return *found;
}

std::optional<std::string> GitDirectoryOfGitFile(std::string_view text) {
  constexpr std::string_view kPrefix = "gitdir: ";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (text.empty() || text.find_first_of(std::string_view("\0\n", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(text);
}

}  // namespace verstamp
