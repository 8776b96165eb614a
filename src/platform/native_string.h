#pragma once

#include <string>
#include <string_view>

namespace verstamp {

// Paths and console text in the platform's own form: bytes on POSIX, UTF-16 on
// Windows. Paths are never normalised or re-encoded, so any name the file
// system holds can be walked, stamped and printed.
#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;

// What separates the entries of a list of paths in a variable such as PATH.
#ifdef _WIN32
inline constexpr NativeChar kPathListSeparator = L';';
#else
inline constexpr NativeChar kPathListSeparator = ':';
#endif

inline void AppendAscii(NativeString& out, std::string_view ascii) {
  out.append(ascii.begin(), ascii.end());
}

inline NativeString NativeFromAscii(std::string_view ascii) {
  return NativeString(ascii.begin(), ascii.end());
}

// Paths are always parent, "/", name: the parent exactly as it came.
inline NativeString JoinPath(const NativeString& parent, std::basic_string_view<NativeChar> name) {
  NativeString joined;
  joined.reserve(parent.size() + 1 + name.size());
  joined.append(parent);
  joined.push_back(NativeChar('/'));
  joined.append(name);
  return joined;
}

}  // namespace verstamp
