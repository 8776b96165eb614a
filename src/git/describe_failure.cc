#include "git/describe_failure.h"

#include <algorithm>
#include <string>
#include <vector>

namespace verstamp {
namespace {

constexpr std::string_view kNoNames = "fatal: No names found, cannot describe anything.";
constexpr std::string_view kNoTagsBefore = "fatal: No tags can describe '";
constexpr std::string_view kNoTagsAfter = "'.";
constexpr std::string_view kHeadUnknownToRevParse =
    "fatal: ambiguous argument 'HEAD': unknown revision or path not in the working tree.";
constexpr std::string_view kHeadUnknownToDescribe = "fatal: bad revision 'HEAD'";

bool IsHexadecimal(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// The lines of the error output that git begins as a complaint, without
// their line ends (git for Windows may end them in CR LF).
std::vector<std::string_view> Complaints(std::string_view error_output) {
  std::vector<std::string_view> complaints;
  while (!error_output.empty()) {
    const std::size_t end = std::min(error_output.find('\n'), error_output.size());
    std::string_view line = error_output.substr(0, end);
    error_output.remove_prefix(std::min(end + 1, error_output.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    for (const std::string_view prefix : {"fatal: ", "error: ", "warning: "}) {
      if (line.starts_with(prefix)) {
        complaints.push_back(line);
        break;
      }
    }
  }
  return complaints;
}

}  // namespace

bool SaysNoTag(std::string_view error_output) {
  const std::vector<std::string_view> complaints = Complaints(error_output);
  if (complaints.size() != 1) return false;
  std::string_view complaint = complaints.front();
  if (complaint == kNoNames) return true;
  if (!complaint.starts_with(kNoTagsBefore) || !complaint.ends_with(kNoTagsAfter)) return false;
  complaint.remove_prefix(kNoTagsBefore.size());
  complaint.remove_suffix(kNoTagsAfter.size());
  return IsHexadecimal(complaint);
}

bool SaysNoCommit(std::string_view error_output) {
  const std::vector<std::string_view> complaints = Complaints(error_output);
  return complaints.size() == 1 && (complaints.front() == kHeadUnknownToRevParse ||
                                    complaints.front() == kHeadUnknownToDescribe);
}

bool HoldsComplaint(std::string_view error_output) { return !Complaints(error_output).empty(); }

}  // namespace verstamp
