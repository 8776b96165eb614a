#include <windows.h>

#include "platform/code_page.h"
#include "platform/win32/wide_win32.h"

namespace verstamp {
namespace {

// Converts to the OEM code page; `lacking` (when given) tells whether some
// character had no equal there.
NarrowText ToOemCodePage(std::wstring_view wide, DWORD flags, BOOL* lacking) {
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_OEMCP, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
  NarrowText narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    narrow.resize(static_cast<std::size_t>(WideCharToMultiByte(
        CP_OEMCP, flags, wide.data(), length, narrow.data(), size, nullptr, lacking)));
  }
  return narrow;
}

// Whether the OEM code page is UTF-8, which holds every character and takes
// neither flags nor the question whether a character was lacking.
bool OemCodePageIsUtf8() { return GetOEMCP() == CP_UTF8; }

}  // namespace

NarrowText ToHeaderCodePage(TextView text, std::string_view stand_in) {
  if (text.empty()) return {};
  const std::wstring wide = WideFromText(text);
  if (OemCodePageIsUtf8()) return ToOemCodePage(wide, 0, nullptr);
  // No best fit: a character the code page lacks must never become a
  // look-alike. Best fit would turn a fullwidth quotation mark or reverse
  // solidus into '"' or '\', past the escaping of the literals.
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  BOOL lacking = FALSE;
  NarrowText narrow = ToOemCodePage(wide, flags, &lacking);
  if (!lacking) return narrow;
  // Character by character (a surrogate pair is one), so that each one the
  // code page lacks can be given the stand-in.
  narrow.clear();
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair =
        IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]);
    const std::size_t units = pair ? 2 : 1;
    BOOL this_lacking = FALSE;
    const NarrowText one =
        ToOemCodePage(std::wstring_view(wide).substr(i, units), flags, &this_lacking);
    narrow += this_lacking ? NarrowText(stand_in) : one;
    i += units;
  }
  return narrow;
}

}  // namespace verstamp
