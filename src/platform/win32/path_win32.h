#pragma once

#include <windows.h>

#include <string>

namespace verstamp {

// The "\\?\" form of a path as typed: absolute, with backslashes, and passed
// to the file system as it stands, so that a name ending in "." or " " is
// not taken for another one and no length limit of 260 applies. Empty when
// the path cannot be made absolute.
inline std::wstring ExtendedPath(const std::wstring& typed) {
  if (typed.starts_with(L"\\\\?\\")) return typed;
  const DWORD size = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(typed.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  // "C:\dir\" keeps no separator at its end; "C:\" does.
  if (full.size() > 3 && full.back() == L'\\') full.pop_back();
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The form other programs take, without "\\?\": "C:\dir", "\\server\share".
inline std::wstring PlainPath(const std::wstring& extended) {
  if (extended.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + extended.substr(8);
  if (extended.starts_with(L"\\\\?\\")) return extended.substr(4);
  return extended;
}

// Whether the plain form of an extended path names the same place: not when
// a name in it ends in "." or " ", which plain paths drop.
inline bool PlainPathNamesTheSame(const std::wstring& extended) {
  const std::wstring plain = PlainPath(extended);
  for (std::size_t end = plain.find(L'\\');; end = plain.find(L'\\', end + 1)) {
    const std::size_t stop = end == std::wstring::npos ? plain.size() : end;
    if (stop > 0 && (plain[stop - 1] == L'.' || plain[stop - 1] == L' ')) return false;
    if (end == std::wstring::npos) return true;
  }
}

inline std::wstring ChildPath(const std::wstring& directory, const std::wstring& name) {
  return directory + L"\\" + name;
}

}  // namespace verstamp
