#include <windows.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/win32/wide_win32.h"
#include "platform/win32/write_all_win32.h"
#include "util/utf8.h"

namespace verstamp {
namespace {

bool IsConsole(HANDLE out) {
  DWORD mode = 0;
  return GetConsoleMode(out, &mode) != 0;
}

// A console takes UTF-16 whole: no character is lost to its code page.
void WriteToTheConsole(HANDLE out, std::wstring_view rest) {
  while (!rest.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    if (!WriteConsoleW(out, rest.data(), chunk, &written, nullptr) || written == 0) return;
    rest.remove_prefix(written);
  }
}

void WriteTo(DWORD which, const NativeString& text) {
  // Standard output and error are text streams: every line feed goes out as
  // CR LF, so "\r\n" reaches the console as CR CR LF.
  std::wstring translated = text;
  ReplaceAll<wchar_t>(translated, L"\n", L"\r\n");
  const HANDLE out = GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  if (IsConsole(out)) {
    WriteToTheConsole(out, translated);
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

void PassOnToStandardError(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  if (IsConsole(out)) {
    WriteToTheConsole(out, WideFromText(DecodeUtf8(bytes)));
  } else {
    WriteAll(out, bytes);
  }
}

}  // namespace verstamp
