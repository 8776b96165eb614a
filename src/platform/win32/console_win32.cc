#include <windows.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/win32/wide_win32.h"
#include "platform/win32/write_all_win32.h"
#include "util/utf8.h"

namespace verstamp {
namespace {

void WriteTo(DWORD which, const NativeString& text) {
  // Standard output and error are text streams: every line feed goes out as
  // CR LF, so "\r\n" reaches the console as CR CR LF.
  std::wstring translated = text;
  ReplaceAll<wchar_t>(translated, L"\n", L"\r\n");
  const HANDLE out = GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    // A console takes UTF-16 whole: no character is lost to its code page.
    std::wstring_view rest = translated;
    while (!rest.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
      if (!WriteConsoleW(out, rest.data(), chunk, &written, nullptr) || written == 0) return;
      rest.remove_prefix(written);
    }
    return;
  }
  // Redirected to a file or a pipe: UTF-8, which holds every path and
  // version. A console that is gone leaves nowhere to report it.
  WriteAll(out, EncodeUtf8(TextFromWide(translated)));
}

}  // namespace

NativeString ConsoleTextOf(TextView text) { return WideFromText(text); }

void WriteToConsole(const NativeString& text) { WriteTo(STD_OUTPUT_HANDLE, text); }

void WriteToStandardError(const NativeString& text) { WriteTo(STD_ERROR_HANDLE, text); }

}  // namespace verstamp
