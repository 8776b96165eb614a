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

// Whether a character can take more than one byte in the OEM code page
// (932, 936, 949, 950): there a trail byte may be 0x5C, which a compiler
// reading the file as anything else takes for a backslash.
bool OemCodePageIsMultiByte() {
  CPINFO info{};
  return GetCPInfo(CP_OEMCP, &info) != 0 && info.MaxCharSize > 1;
}

bool IsAsciiByte(std::string_view bytes) {
  return bytes.size() == 1 && static_cast<unsigned char>(bytes.front()) < 0x80;
}

}  // namespace

NarrowText ToHeaderCodePage(TextView text, std::string_view stand_in) {
  if (text.empty()) return {};
  const std::wstring wide = WideFromText(text);
  if (OemCodePageIsUtf8()) return ToOemCodePage(wide, 0, nullptr);
  // No best fit: a character the code page lacks must never become a
  // look-alike. Best fit would turn a fullwidth quotation mark or reverse
  // solidus into '"' or '\', past the escaping of the literals.
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  const bool multi_byte = OemCodePageIsMultiByte();
  BOOL lacking = FALSE;
  NarrowText narrow = ToOemCodePage(wide, flags, &lacking);
  if (!lacking && !multi_byte) return narrow;
  // Character by character (a surrogate pair is one), so that each one the
  // code page lacks can be given the stand-in, and in a multi-byte code page
  // each one beyond ASCII its bytes as octal escapes: the literal then holds
  // the same bytes for every compiler, whatever it reads the file as.
  narrow.clear();
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair =
        IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]);
    const std::size_t units = pair ? 2 : 1;
    BOOL this_lacking = FALSE;
    const NarrowText one =
        ToOemCodePage(std::wstring_view(wide).substr(i, units), flags, &this_lacking);
    if (this_lacking) {
      narrow += stand_in;
    } else if (multi_byte && !IsAsciiByte(one)) {
      narrow += OctalEscapes(one);
    } else {
      narrow += one;
    }
    i += units;
  }
  return narrow;
}

}  // namespace verstamp
