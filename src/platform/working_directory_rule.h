#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device_name.h"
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
    if (IsWindowsDeviceName(name)) return PlainPathFault{WorkingDirectoryFault::kDeviceName, name};
  }
  return std::nullopt;
}

}  // namespace verstamp
