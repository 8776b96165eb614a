// Shows the black-box suite what a Windows program sees under Wine:
//   win32_probe list DIRECTORY   the names of its entries, in listing order
//   win32_probe times FILE       its creation, access and write times, in
//                                100-nanosecond ticks since 1601
// Output is UTF-8, one item per line.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/wide_win32.h"
#include "platform/win32/write_all_win32.h"
#include "util/utf8.h"

namespace {

void Print(const std::wstring& text) {
  verstamp::WriteAll(GetStdHandle(STD_OUTPUT_HANDLE),
                     verstamp::EncodeUtf8(verstamp::TextFromWide(text)) + "\n");
}

unsigned long long Ticks(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

int List(const std::wstring& directory) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW((directory + L"/*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 1;
  do Print(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  return 0;
}

int Times(const std::wstring& file) {
  const HANDLE handle = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  FILETIME creation{}, access{}, write{};
  const BOOL ok = GetFileTime(handle, &creation, &access, &write);
  CloseHandle(handle);
  if (!ok) return 1;
  Print(std::to_wstring(Ticks(creation)) + L" " + std::to_wstring(Ticks(access)) + L" " +
        std::to_wstring(Ticks(write)));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"list") return List(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"times") return Times(argv[2]);
  return 2;
}
