#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace verstamp {

// Whether the platform's file names CON, NUL, COM1 and the like open a
// device instead of a file: on Windows they do, with any extension
// ("aux.h", "nul.tar.gz") and in any folder, so that a file of such a name
// made through an extended path ("\\?\") cannot be opened or deleted by
// most programs, and `#include "aux.h"` reads the device.
enum class DeviceNames { kAreFiles, kAreDevices };

#ifdef _WIN32
inline constexpr DeviceNames kPlatformDeviceNames = DeviceNames::kAreDevices;
#else
inline constexpr DeviceNames kPlatformDeviceNames = DeviceNames::kAreFiles;
#endif

// Whether a part of a path names one of Windows's devices: CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM and LPT with a digit 1 to 9 or a superscript 1,
// 2 or 3, in any case, alone or before an extension or a stream (":"), with
// the blanks and dots Windows drops after the name and after the whole part.
// COM0, LPT0 and CLOCK$ are left to be names: git for Windows works in
// folders so named. Units beyond ASCII are compared as they are, UTF-16 or
// UTF-8.
template <typename Char>
bool IsWindowsDeviceName(std::basic_string_view<Char> part) {
  const auto drop_trailing = [](std::basic_string_view<Char> text, bool dots) {
    while (!text.empty() && (text.back() == Char(' ') || (dots && text.back() == Char('.')))) {
      text.remove_suffix(1);
    }
    return text;
  };
  std::basic_string_view<Char> name = drop_trailing(part, true);
  name = drop_trailing(name.substr(0, std::min(name.find(Char('.')), name.find(Char(':')))), false);
  const auto upper = [](Char unit) {
    return unit >= Char('a') && unit <= Char('z') ? Char(unit - Char('a') + Char('A')) : unit;
  };
  const auto is = [&](std::basic_string_view<Char> text, std::string_view ascii) {
    if (text.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
      if (upper(text[i]) != Char(ascii[i])) return false;
    }
    return true;
  };
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (is(name, device)) return true;
  }
  if (name.size() < 4 || !(is(name.substr(0, 3), "COM") || is(name.substr(0, 3), "LPT"))) {
    return false;
  }
  const std::basic_string_view<Char> number = name.substr(3);
  if (number.size() == 1 && number[0] >= Char('1') && number[0] <= Char('9')) return true;
  // The superscripts, as one UTF-16 unit or as two bytes of UTF-8.
  constexpr std::array<unsigned, 3> kSuperscripts = {0xB9, 0xB2, 0xB3};
  for (const unsigned superscript : kSuperscripts) {
    if constexpr (sizeof(Char) == 1) {
      if (number.size() == 2 && static_cast<unsigned char>(number[0]) == 0xC2 &&
          static_cast<unsigned char>(number[1]) == superscript) {
        return true;
      }
    } else {
      if (number.size() == 1 && static_cast<unsigned>(number[0]) == superscript) return true;
    }
  }
  return false;
}

}  // namespace verstamp
