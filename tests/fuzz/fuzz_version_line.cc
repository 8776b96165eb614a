// git's output line as it arrives: any bytes, of any length.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/property.h"
#include "fuzz/utf16_form.h"
#include "git/version_line.h"
#include "util/utf8.h"

namespace verstamp::fuzz {
namespace {

Text WithoutLineEnds(TextView text) {
  Text kept;
  for (const char16_t unit : text) {
    if (unit != u'\r' && unit != u'\n') kept.push_back(unit);
  }
  return kept;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

void CheckVersionLine(std::string_view line) {
  const Text version = VersionTextFromLine(line);

  Require(version.find_first_of(u"\r\n") == Text::npos, "the version holds no CR or LF");
  Require(version.find(u'\0') == Text::npos, "the version holds no NUL");
  Require(version.size() <= kVersionLineUnitLimit, "the version fits the line limit");
  Require(version.empty() || !IsHighSurrogate(version.back()),
          "the version does not end in half of a surrogate pair");
  Require(IsWellFormedUtf16(version), "the version is well-formed UTF-16");

  // What the line says up to its first NUL, limited to the units that fit
  // without cutting a pair, and then without its line ends.
  const Text decoded = DecodeUtf8(line.substr(0, line.find('\0')));
  std::size_t fitting = decoded.size();
  if (fitting > kVersionLineUnitLimit) {
    fitting = kVersionLineUnitLimit;
    if (IsHighSurrogate(decoded[fitting - 1])) --fitting;
  }
  RequireEqual(version, WithoutLineEnds(TextView(decoded).substr(0, fitting)),
               "the version is the line's text up to NUL and limit, without line ends");
}

}  // namespace
}  // namespace verstamp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  verstamp::fuzz::CheckVersionLine(verstamp::fuzz::InputBytes(data, size));
  return 0;
}
