#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/extended_path.h"

namespace verstamp {

// Why a Windows program cannot be started in a directory. Windows gives a
// child its working directory as a plain path (no "\\?\"), and a plain path
// cannot name every directory that the walk reaches through extended paths.
enum class WorkingDirectoryFault {
  // Longer than Windows keeps as a process's current directory.
  kTooLong,
  // A name that ends in "." or " ": a plain path drops them, so "lib." would
  // be "lib", another directory.
  kNameEndsInDotOrSpace,
  // A name Windows takes for a device ("CON", "aux.h", "COM1.txt"): a plain
  // path holding it names the device, not the directory.
  kDeviceName,
};

// The longest plain path, in UTF-16 units, that Windows takes as a child's
// working directory: MAX_PATH less the separator it adds and the null.
inline constexpr std::size_t kLongestWorkingDirectory = 258;

struct PlainPathFault {
  WorkingDirectoryFault fault;
  // The name the fault is about, a part of the path given; empty for
  // kTooLong.
  std::wstring_view name;
};

namespace working_directory_detail {

constexpr wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

inline bool EqualsUpper(std::wstring_view name, std::wstring_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(name[i]) != upper[i]) return false;
  }
  return true;
}

// Windows counts the Latin-1 superscripts one to three as digits of a port.
constexpr bool IsPortDigit(wchar_t c) {
  return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

}  // namespace working_directory_detail

// Whether Windows takes `name`, one name of a path, for a device: the
// reserved names whatever follows them after a "." or ":" ("aux.h",
// "con.txt", "NUL:x"), and with blanks or dots at their end ("CON .txt",
// "nul."), in any case of letters.
inline bool IsDeviceName(std::wstring_view name) {
  using namespace working_directory_detail;
  const std::size_t stem_end = name.find_first_of(L".:");
  std::wstring_view stem = name.substr(0, stem_end);
  while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
  for (const std::wstring_view reserved : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (EqualsUpper(stem, reserved)) return true;
  }
  return stem.size() == 4 && IsPortDigit(stem[3]) &&
         (EqualsUpper(stem.substr(0, 3), L"COM") || EqualsUpper(stem.substr(0, 3), L"LPT"));
}

// What keeps Windows from starting a program in the directory at the
// extended path `extended`; nothing when it can. The names of its root (a
// drive, a share, a device) are the system's own and are not judged. The
// first fault found counts: the length, then each name from the root down,
// its dot or blank before its device name.
inline std::optional<PlainPathFault> WorkingDirectoryFaultOf(std::wstring_view extended) {
  using namespace extended_path_detail;
  if (PlainPath(std::wstring(extended)).size() > kLongestWorkingDirectory) {
    return PlainPathFault{WorkingDirectoryFault::kTooLong, {}};
  }
  const std::optional<Anchored> anchored = Anchor(extended);
  if (!anchored) return std::nullopt;
  std::wstring_view rest = anchored->below;
  while (!rest.empty()) {
    const std::wstring_view name = TakeName(rest);
    if (name.empty()) continue;
    if (name.back() == L'.' || name.back() == L' ') {
      return PlainPathFault{WorkingDirectoryFault::kNameEndsInDotOrSpace, name};
    }
    if (IsDeviceName(name)) return PlainPathFault{WorkingDirectoryFault::kDeviceName, name};
  }
  return std::nullopt;
}

}  // namespace verstamp
