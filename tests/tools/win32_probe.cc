// Shows the black-box suite what a Windows program sees under Wine:
//   win32_probe list DIRECTORY   the names of its entries, in listing order
//   win32_probe times FILE       its creation, access and write times, in
//                                100-nanosecond ticks since 1601
//   win32_probe running PROGRAM  the process ids of the processes running the
//                                program PROGRAM (a full path), one a line
//   win32_probe end-parent PROGRAM  ends the process that started one running
//                                PROGRAM at once, as Task Manager's End task
//                                or taskkill /F would: exit status 1 if none
//   win32_probe end PROGRAM      ends every process running PROGRAM
//   win32_probe short PATH       the short (8.3) form of its path
// Output is UTF-8, one item per line.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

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

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(32768, L'\0');
  full.resize(
      GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  return full;
}

struct RunningProcess {
  DWORD id;
  DWORD parent_id;
};

// The processes whose program is `program`, compared as full paths without
// regard to case, as the file system compares them.
std::vector<RunningProcess> Running(const std::wstring& program) {
  std::vector<RunningProcess> found;
  const std::wstring wanted = FullPath(program);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    const BOOL named = QueryFullProcessImageNameW(process, 0, image.data(), &size);
    CloseHandle(process);
    image.resize(named ? size : 0);
    if (named && CompareStringOrdinal(image.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      found.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
    }
  }
  CloseHandle(snapshot);
  return found;
}

bool End(DWORD id) {
  const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return false;
  const BOOL ended = TerminateProcess(process, 1);
  if (ended) WaitForSingleObject(process, 10000);
  CloseHandle(process);
  return ended != 0;
}

int ListRunning(const std::wstring& program) {
  for (const RunningProcess& process : Running(program)) Print(std::to_wstring(process.id));
  return 0;
}

int EndParent(const std::wstring& program) {
  for (const RunningProcess& process : Running(program)) {
    if (End(process.parent_id)) return 0;
  }
  return 1;
}

int EndAll(const std::wstring& program) {
  for (const RunningProcess& process : Running(program)) End(process.id);
  return 0;
}

int Short(const std::wstring& path) {
  std::wstring short_path(MAX_PATH, L'\0');
  const DWORD length =
      GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
  if (length == 0 || length >= short_path.size()) return 1;
  short_path.resize(length);
  Print(short_path);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"list") return List(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"times") return Times(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"running") return ListRunning(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"end-parent") return EndParent(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"end") return EndAll(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"short") return Short(argv[2]);
  return 2;
}
