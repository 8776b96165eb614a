#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace verstamp {

// The path the system names an open file or directory by, normalized and in
// its NT form (no drive letters to look up); empty when it cannot tell.
inline std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// Whether the entry at `path` is a reparse point by its own attributes, the
// ones a listing shows: Wine shows a POSIX link to a directory so, though a
// handle opened to it shows the directory it names.
inline bool ListedAsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// `path` without the dots and blanks that end each of its names: Wine's path
// of an open handle leaves out some of them ("lib.\\a" becomes "lib\\a").
inline std::wstring WithoutTrailingDotsAndBlanks(std::wstring_view path) {
  std::wstring trimmed;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find(L'\\', start), path.size());
    const std::wstring_view part = path.substr(start, end - start);
    trimmed.append(part.substr(0, part.find_last_not_of(L". ") + 1));
    if (end < path.size()) trimmed.push_back(L'\\');
    start = end + 1;
  }
  return trimmed;
}

// Whether `handle`, opened as `name` in the directory held by `parent`
// without following a link (FILE_FLAG_OPEN_REPARSE_POINT), is some other
// file than that entry. Windows opens a link so as the link itself, whose
// attributes then say it is a reparse point. Wine opens a POSIX link's
// target instead and reports no reparse point, neither on the handle nor, for
// a link to a file, in a listing; but the handle's own path is the target's.
// A name that reaches the entry without being its own (a short name) is
// told so too; the case of its letters may be another than the file
// system's. When either path cannot be read, only the attributes tell.
inline bool OpenedElsewhere(HANDLE handle, HANDLE parent, std::wstring_view name) {
  const std::wstring opened = FinalPath(handle);
  std::wstring expected = FinalPath(parent);
  if (opened.empty() || expected.empty()) return false;
  if (expected.back() != L'\\') expected.push_back(L'\\');
  expected.append(name);
  const std::wstring own = WithoutTrailingDotsAndBlanks(opened);
  const std::wstring asked = WithoutTrailingDotsAndBlanks(expected);
  return CompareStringOrdinal(own.data(), static_cast<int>(own.size()), asked.data(),
                              static_cast<int>(asked.size()), TRUE) != CSTR_EQUAL;
}

}  // namespace verstamp
