// version_mb.h against version.h for the same stamp: the same definitions,
// names prefixed with mb_, literals without _T( ) and in the narrow code
// page, which verstamp's POSIX build writes as UTF-8.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/header_lines.h"
#include "fuzz/property.h"
#include "git/version_line.h"
#include "header/header_text.h"
#include "header/narrow_header.h"
#include "util/utf8.h"

namespace verstamp::fuzz {
namespace {

void CheckNarrowHeader(const StampInput& input) {
  const Text version = VersionTextFromLine(input.git_line);
  const Text header = BuildHeaderText(version, input.clock);
  const Text narrow_lines = NarrowHeaderLines(header);
  const NarrowText narrow = ToNarrowHeader(header);

  RequireEqual(narrow, EncodeUtf8(narrow_lines), "version_mb.h is its lines in UTF-8");

  const auto wide = ReadDefinitions<char16_t>(header, LiteralWrapper::kGenericText);
  const auto lines = ReadDefinitions<char16_t>(narrow_lines, LiteralWrapper::kPlain);
  const auto bytes = ReadDefinitions<char>(narrow, LiteralWrapper::kPlain);
  Require(lines.size() == wide.size() && bytes.size() == wide.size(),
          "both headers hold the same number of lines");
  for (std::size_t i = 0; i < wide.size(); ++i) {
    RequireEqual(lines[i].name, u"mb_" + wide[i].name, "each narrow name is mb_ and the wide one");
    Require(lines[i].is_literal == wide[i].is_literal, "literals stay literals");
    RequireEqual(lines[i].written, wide[i].written, "only the _T( ) wrapper is removed");
    RequireEqual(bytes[i].name, EncodeUtf8(lines[i].name), "names survive the code page");
    RequireEqual(bytes[i].value, EncodeUtf8(wide[i].value),
                 "each narrow value is the wide one in the code page");
  }

  // The version read back from version_mb.h's own bytes.
  const std::size_t long_line = DottedVersion(version).empty() ? 0 : 1;
  Require(bytes.size() == 9 + long_line, "ten lines, or nine without mb_ver_str");
  RequireEqual(bytes[long_line].name, "mb_ver_str_long", "mb_ver_str_long where it belongs");
  RequireEqual(bytes[long_line].value, EncodeUtf8(version),
               "mb_ver_str_long holds the version in the code page");
  if (long_line == 1) {
    RequireEqual(bytes[0].name, "mb_ver_str", "mb_ver_str first");
    RequireEqual(bytes[0].value, EncodeUtf8(DottedVersion(version)),
                 "mb_ver_str holds the dotted version in the code page");
  }
}

}  // namespace
}  // namespace verstamp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  verstamp::fuzz::CheckNarrowHeader(
      verstamp::fuzz::SplitStampInput(verstamp::fuzz::InputBytes(data, size)));
  return 0;
}
