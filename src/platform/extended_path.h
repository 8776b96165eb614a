#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verstamp {

// Windows paths in their extended ("\\?\") form, which the file system takes
// as it stands: no name loses a trailing "." or " " and no 260-character
// limit applies. Windows makes a typed path absolute with GetFullPathNameW,
// which also drops the trailing dots and blanks of every name ("lib." and
// "lib " are "lib" there), so these rules make it absolute themselves, from
// the current directories the caller gives.
//
// An extended path ends in "\" only at a root: "\\?\C:\",
// "\\?\UNC\server\share\".

namespace extended_path_detail {

constexpr bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

constexpr bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

constexpr wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

inline bool StartsWithDrive(std::wstring_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
}

// "\\?\", exactly so: the only prefix that Windows passes on unchanged.
inline bool IsVerbatim(std::wstring_view path) { return path.starts_with(L"\\\\?\\"); }

// "\\.\", "//./" or "\\?/": a device path, which Windows normalises.
inline bool IsDevicePath(std::wstring_view path) {
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[2] == L'.' || path[2] == L'?') && (path.size() == 3 || IsSeparator(path[3]));
}

// The text up to the next separator, and what follows that separator.
inline std::wstring_view TakeName(std::wstring_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  const std::wstring_view name = rest.substr(0, end);
  rest.remove_prefix(end < rest.size() ? end + 1 : end);
  return name;
}

// "UNC\" after "\\?\": a share follows. Object names ignore case.
inline bool NamesShare(std::wstring_view rest) {
  return rest.size() >= 4 && AsciiUpper(rest[0]) == L'U' && AsciiUpper(rest[1]) == L'N' &&
         AsciiUpper(rest[2]) == L'C' && rest[3] == L'\\';
}

// An absolute path split into its extended root, which "." and ".." never
// leave, and the names below it, still to be resolved.
struct Anchored {
  std::wstring root;
  std::wstring_view below;
};

// "\\server\share" after its leading separators: both names are needed.
inline std::optional<Anchored> AnchorShare(std::wstring_view rest) {
  const std::wstring_view server = TakeName(rest);
  const std::wstring_view share = TakeName(rest);
  if (server.empty() || share.empty()) return std::nullopt;
  return Anchored{L"\\\\?\\UNC\\" + std::wstring(server) + L"\\" + std::wstring(share) + L"\\",
                  rest};
}

// "C:\...", "\\server\share\...", "\\.\device\..." or "\\?\...";
// nothing for a path that depends on a current directory.
inline std::optional<Anchored> Anchor(std::wstring_view path) {
  if (IsVerbatim(path) || IsDevicePath(path)) {
    std::wstring_view rest = path.substr(path.size() < 4 ? path.size() : 4);
    if (NamesShare(rest)) return AnchorShare(rest.substr(4));
    const bool bare = rest.find_first_of(L"\\/") == std::wstring_view::npos;
    const std::wstring_view device = TakeName(rest);
    if (device.empty()) return std::nullopt;
    // "\\.\C:" alone is the volume itself, not its root directory.
    if (bare) return Anchored{L"\\\\?\\" + std::wstring(device), rest};
    return Anchored{L"\\\\?\\" + std::wstring(device) + L"\\", rest};
  }
  if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    return AnchorShare(path.substr(2));
  }
  if (StartsWithDrive(path) && path.size() >= 3 && IsSeparator(path[2])) {
    return Anchored{L"\\\\?\\" + std::wstring(path.substr(0, 2)) + L"\\", path.substr(3)};
  }
  return std::nullopt;
}

// The root followed by the names below it, "." and ".." resolved as Windows
// resolves them (".." stops at the root); every other name kept as it is.
inline std::wstring Resolve(const Anchored& anchored) {
  std::vector<std::wstring_view> names;
  std::wstring_view rest = anchored.below;
  while (!rest.empty()) {
    const std::wstring_view name = TakeName(rest);
    if (name.empty() || name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::wstring path = anchored.root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path.push_back(L'\\');
    path.append(names[i]);
  }
  return path;
}

}  // namespace extended_path_detail

// The extended path of `typed`, made absolute against `current_directory`
// (this process's) and, for a drive-relative path such as "D:src" on another
// drive, `drive_directory(letter)`, which gives that drive's current
// directory, or an empty text for none (its root then). A "\\?\" path is
// already extended and is kept as typed, but for separators at its end.
// Empty when `typed` names no directory that a path can reach ("\\server"
// without a share, "").
template <typename DriveDirectory>
std::wstring ExtendedPathFrom(std::wstring_view typed, std::wstring_view current_directory,
                              DriveDirectory drive_directory) {
  using namespace extended_path_detail;
  if (typed.empty()) return {};
  if (IsVerbatim(typed)) {
    // A separator at the end names no other directory, but a directory is
    // not opened so (Wine says "invalid name"), and a child's path would
    // have two; a root keeps its own.
    const std::optional<Anchored> anchored = Anchor(typed);
    const std::size_t root = anchored ? typed.size() - anchored->below.size() : 4;
    while (typed.size() > root && typed.back() == L'\\') typed.remove_suffix(1);
    return std::wstring(typed);
  }
  if (const std::optional<Anchored> anchored = Anchor(typed)) return Resolve(*anchored);
  std::wstring absolute;
  if (StartsWithDrive(typed)) {
    // "C:", "C:.", "C:src": relative to that drive's current directory.
    const wchar_t drive = AsciiUpper(typed[0]);
    const std::wstring_view current_drive =
        IsVerbatim(current_directory) ? current_directory.substr(4) : current_directory;
    std::wstring base = StartsWithDrive(current_drive) && AsciiUpper(current_drive[0]) == drive
                            ? std::wstring(current_directory)
                            : std::wstring(drive_directory(drive));
    if (base.empty()) base = std::wstring{drive, L':', L'\\'};
    absolute = base + L"\\" + std::wstring(typed.substr(2));
  } else if (typed.size() >= 2 && IsSeparator(typed[0]) && IsSeparator(typed[1])) {
    return {};  // a share without its name, or a device without one
  } else if (IsSeparator(typed[0])) {
    // "\src": from the root of the current directory's drive or share.
    std::optional<Anchored> current = Anchor(current_directory);
    if (!current) return {};
    current->below = typed;
    return Resolve(*current);
  } else {
    absolute = std::wstring(current_directory) + L"\\" + std::wstring(typed);
  }
  const std::optional<Anchored> anchored = Anchor(absolute);
  return anchored ? Resolve(*anchored) : std::wstring();
}

// The path of `name` inside the directory at the extended path `directory`.
inline std::wstring ChildPath(const std::wstring& directory, std::wstring_view name) {
  std::wstring path = directory;
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  path.append(name);
  return path;
}

// The form other programs take, without "\\?\": "C:\dir", "\\server\share",
// and for other devices "\\.\device\dir".
inline std::wstring PlainPath(const std::wstring& extended) {
  using namespace extended_path_detail;
  if (extended.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + extended.substr(8);
  if (!IsVerbatim(extended)) return extended;
  const std::wstring_view rest = std::wstring_view(extended).substr(4);
  if (StartsWithDrive(rest)) return std::wstring(rest);
  return L"\\\\.\\" + std::wstring(rest);
}

// Whether the plain form of an extended path names the same place: not when
// a name in it ends in "." or " ", which plain paths drop.
inline bool PlainPathNamesTheSame(const std::wstring& extended) {
  const std::wstring plain = PlainPath(extended);
  // The "." of a device path's "\\.\" is no name.
  const std::size_t first = plain.starts_with(L"\\\\.\\") ? 4 : 0;
  for (std::size_t end = plain.find(L'\\', first);; end = plain.find(L'\\', end + 1)) {
    const std::size_t stop = end == std::wstring::npos ? plain.size() : end;
    if (stop > 0 && (plain[stop - 1] == L'.' || plain[stop - 1] == L' ')) return false;
    if (end == std::wstring::npos) return true;
  }
}

}  // namespace verstamp
