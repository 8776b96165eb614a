#include <windows.h>

#include "platform/code_page.h"
#include "platform/win32/wide_win32.h"

namespace verstamp {
namespace {

int ToOemCodePage(const std::wstring& wide, char* out, int out_size, DWORD flags) {
  return WideCharToMultiByte(CP_OEMCP, flags, wide.data(), static_cast<int>(wide.size()), out,
                             out_size, nullptr, nullptr);
}

}  // namespace

NarrowText ToHeaderCodePage(TextView text) {
  if (text.empty()) return {};
  const std::wstring wide = WideFromText(text);
  // No best fit: a character the code page lacks becomes its default one
  // ("?"), never a look-alike. Best fit would turn a fullwidth quotation mark
  // or reverse solidus into '"' or '\', past the escaping of the literals.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int size = ToOemCodePage(wide, nullptr, 0, flags);
  if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    // UTF-8 as the OEM code page holds every character and takes no flags.
    flags = 0;
    size = ToOemCodePage(wide, nullptr, 0, flags);
  }
  NarrowText narrow(static_cast<std::size_t>(size), '\0');
  if (size > 0)
    narrow.resize(static_cast<std::size_t>(ToOemCodePage(wide, narrow.data(), size, flags)));
  return narrow;
}

}  // namespace verstamp
