#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/native_string.h"

namespace verstamp {

// How the temporary file a replacement is written into is named, on both
// platforms: after the file it replaces and the process writing it, so that
// one a killed run left says what it is, and a later run can tell whose it
// was: "version.h.verstamp-PID.tmp", "version.h.verstamp-PID-N.tmp" for the
// Nth other try of a process that found the first name taken.

inline NativeString TemporaryName(const NativeString& name, std::uint64_t process, int attempt) {
  std::string suffix = ".verstamp-" + std::to_string(process);
  if (attempt > 0) suffix.append("-").append(std::to_string(attempt));
  suffix.append(".tmp");
  return name + NativeString(suffix.begin(), suffix.end());
}

namespace temporary_name_detail {

// Takes a run of decimal digits (at most 19, no leading zero) off the front
// of `text`.
inline std::optional<std::uint64_t> TakeNumber(std::basic_string_view<NativeChar>& text) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (digits == 19) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

}  // namespace temporary_name_detail

// The number of the process that made `name`, when it has the form
// TemporaryName gives (a name before it included); nothing for any other.
inline std::optional<std::uint64_t> TemporaryWriterOf(std::basic_string_view<NativeChar> name) {
  constexpr std::string_view kMarker = ".verstamp-";
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() <= kEnd.size()) return std::nullopt;
  for (std::size_t i = 0; i < kEnd.size(); ++i) {
    if (name[name.size() - kEnd.size() + i] != NativeChar(kEnd[i])) return std::nullopt;
  }
  name.remove_suffix(kEnd.size());
  // The last marker: the replaced file's own name may hold one.
  std::size_t marker = std::basic_string_view<NativeChar>::npos;
  for (std::size_t at = name.size() >= kMarker.size() ? name.size() - kMarker.size() + 1 : 0;
       at-- > 0;) {
    bool matches = true;
    for (std::size_t i = 0; i < kMarker.size() && matches; ++i) {
      matches = name[at + i] == NativeChar(kMarker[i]);
    }
    if (matches) {
      marker = at;
      break;
    }
  }
  if (marker == std::basic_string_view<NativeChar>::npos || marker == 0) return std::nullopt;
  std::basic_string_view<NativeChar> rest = name.substr(marker + kMarker.size());
  const std::optional<std::uint64_t> process = temporary_name_detail::TakeNumber(rest);
  if (!process) return std::nullopt;
  if (!rest.empty()) {
    if (rest[0] != '-') return std::nullopt;
    rest.remove_prefix(1);
    if (!temporary_name_detail::TakeNumber(rest) || !rest.empty()) return std::nullopt;
  }
  return process;
}

}  // namespace verstamp
