// What verstamp finds in a header's place: its own headers, near misses of
// the version they hold, and bytes that anyone could have written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/property.h"
#include "fuzz/utf16_form.h"
#include "git/version_line.h"
#include "header/existing_header.h"
#include "header/header_text.h"
#include "header/narrow_header.h"

namespace verstamp::fuzz {
namespace {

Text ExpectedLongVersionLine(TextView version) {
  Text line = u"#define ver_str_long _T(\"";
  for (const char16_t unit : version) {
    if (unit == u'"' || unit == u'\\' || unit == u'?') line.push_back(u'\\');
    line.push_back(unit);
  }
  return line + u"\")\r\n";
}

// Whether some line of the file, the first or one after a CR LF, begins with
// the version's ver_str_long line.
bool ExpectedHoldsLongVersion(std::string_view file, TextView version) {
  const Text units = Utf16LeUnits(file);
  const Text line = ExpectedLongVersionLine(version);
  for (std::size_t start = 0; start < units.size(); ++start) {
    const bool line_start =
        start == 0 || (start >= 2 && units[start - 2] == u'\r' && units[start - 1] == u'\n');
    if (line_start && TextView(units).substr(start).starts_with(line)) return true;
  }
  return false;
}

void CheckFoundFile(std::string_view file, TextView version) {
  Require(HoldsLongVersion(file, version) == ExpectedHoldsLongVersion(file, version),
          "HoldsLongVersion finds ver_str_long at a line start, and only there");
  Require(
      IsOwnVersionH(file) == (file.empty() || Utf16LeUnits(file).starts_with(u"#define ver_str")),
      "IsOwnVersionH takes an empty file or one beginning with #define ver_str");
  Require(IsOwnVersionMbH(file) == (file.empty() || file.starts_with("#define mb_ver_str")),
          "IsOwnVersionMbH takes an empty file or one beginning with #define mb_ver_str");
}

void CheckExistingHeader(const StampInput& input) {
  const Text version = VersionTextFromLine(input.git_line);
  const Text header = BuildHeaderText(version, input.clock);
  const std::string version_h = Utf16LeBytes(header);

  Require(IsOwnVersionH(version_h), "IsOwnVersionH accepts what verstamp writes");
  Require(IsOwnVersionMbH(ToNarrowHeader(header)), "IsOwnVersionMbH accepts what verstamp writes");
  Require(HoldsLongVersion(version_h, version), "version.h holds the version it was made for");

  // Other versions from the same line: only the very same one is held.
  const std::string_view line = input.git_line;
  const std::array<Text, 5> others = {
      VersionTextFromLine(line.substr(0, line.size() / 2)),
      VersionTextFromLine(line.substr(line.empty() ? 0 : 1)),
      VersionTextFromLine(line.substr(0, line.empty() ? 0 : line.size() - 1)), version + u"?",
      version.substr(0, version.empty() ? 0 : version.size() - 1)};
  for (const Text& other : others) {
    Require(HoldsLongVersion(version_h, other) == (other == version),
            "version.h holds no version but its own");
  }

  // The line's bytes as a file someone else wrote, alone and around
  // verstamp's header, so that the version line stands at any offset.
  CheckFoundFile(line, version);
  CheckFoundFile(std::string(line) + version_h, version);
  CheckFoundFile(version_h + std::string(line), version);
}

}  // namespace
}  // namespace verstamp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  verstamp::fuzz::CheckExistingHeader(
      verstamp::fuzz::SplitStampInput(verstamp::fuzz::InputBytes(data, size)));
  return 0;
}
