// version_mb.h against version.h for the same stamp: the same definitions,
// names prefixed with mb_, literals without _T( ) and in the narrow code
// page, which verstamp's POSIX build writes as UTF-8.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/header_lines.h"
#include "fuzz/property.h"
#include "git/version_line.h"
#include "header/header_text.h"
#include "header/narrow_header.h"
#include "util/utf8.h"

namespace verstamp::fuzz {
namespace {

std::vector<TextView> LinesOf(TextView text) {
  std::vector<TextView> lines;
  for (std::size_t end = text.find(u"\r\n"); end != TextView::npos; end = text.find(u"\r\n")) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  lines.push_back(text);
  return lines;
}

// Any text, not only a header: each line stays a line, one that is no
// #define stays as it is, and a #define gains mb_ and loses at most _T( ).
void CheckAnyLines(TextView text) {
  const Text narrow = NarrowHeaderLines(text);
  const std::vector<TextView> lines = LinesOf(text);
  const std::vector<TextView> narrow_lines = LinesOf(narrow);
  Require(narrow_lines.size() == lines.size(), "NarrowHeaderLines keeps every line end");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(u"#define ")) {
      RequireEqual(narrow_lines[i], lines[i], "a line that is no #define stays as it is");
      continue;
    }
    Require(narrow_lines[i].starts_with(u"#define mb_"), "a #define gains mb_");
    const std::size_t prefix = TextView(u"mb_").size();
    const std::size_t wrapper = TextView(u"_T()").size();
    Require(narrow_lines[i].size() + wrapper == lines[i].size() + prefix ||
                narrow_lines[i].size() == lines[i].size() + prefix,
            "a #define changes by mb_ and at most the _T( ) wrapper");
  }
}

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
  const verstamp::fuzz::StampInput input =
      verstamp::fuzz::SplitStampInput(verstamp::fuzz::InputBytes(data, size));
  verstamp::fuzz::CheckNarrowHeader(input);
  verstamp::fuzz::CheckAnyLines(verstamp::DecodeUtf8(input.git_line));
  return 0;
}
