#include "git/describe_failure.h"

#include <algorithm>
#include <string>

namespace verstamp {
namespace {

constexpr std::string_view kNoNames = "fatal: No names found, cannot describe anything.";
constexpr std::string_view kNoTagsBefore = "fatal: No tags can describe '";
constexpr std::string_view kNoTagsAfter = "'.\nTry --always, or create some tags.";

bool IsHexadecimal(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

}  // namespace

bool SaysNoTag(std::string_view error_output) {
  // git for Windows may end its lines in CR LF.
  std::string text;
  for (const char c : error_output) {
    if (c != '\r') text.push_back(c);
  }
  if (!text.ends_with('\n')) return false;
  text.pop_back();
  if (text == kNoNames) return true;
  std::string_view rest = text;
  if (!rest.starts_with(kNoTagsBefore) || !rest.ends_with(kNoTagsAfter)) return false;
  rest.remove_prefix(kNoTagsBefore.size());
  rest.remove_suffix(kNoTagsAfter.size());
  return IsHexadecimal(rest);
}

}  // namespace verstamp
