#include "templates/template_path.h"

#include <array>
#include <string>

namespace verstamp {
namespace {

using NativeView = std::basic_string_view<NativeChar>;

bool IsSeparator(NativeChar unit) { return unit == NativeChar('/') || unit == NativeChar('\\'); }

// Windows drops the dots and blanks that end a part of a path.
NativeView WithoutTrailingDotsAndBlanks(NativeView part) {
  while (!part.empty() && (part.back() == NativeChar('.') || part.back() == NativeChar(' '))) {
    part.remove_suffix(1);
  }
  return part;
}

bool IsParentPart(NativeView part) {
  return part.size() >= 2 && part[0] == NativeChar('.') && part[1] == NativeChar('.') &&
         WithoutTrailingDotsAndBlanks(part).empty();
}

bool IsHeaderName(NativeView part) {
  const NativeView name = WithoutTrailingDotsAndBlanks(part);
  std::string lower;
  for (const NativeChar unit : name) {
    if (static_cast<unsigned>(unit) > 0x7F) return false;
    const char ascii = static_cast<char>(unit);
    lower.push_back(ascii >= 'A' && ascii <= 'Z' ? static_cast<char>(ascii - 'A' + 'a') : ascii);
  }
  return lower == "version.h" || lower == "version_mb.h";
}

}  // namespace

BasicResult<NativeString, TemplatePathProblem> TemplateOutputPath(NativeView template_path,
                                                                  PathColon colon,
                                                                  DeviceNames device_names) {
  constexpr std::array<NativeChar, 3> kSuffix = {NativeChar('.'), NativeChar('i'), NativeChar('n')};
  const NativeView suffix(kSuffix.data(), kSuffix.size());
  if (!template_path.ends_with(suffix)) return TemplatePathProblem::kNoInSuffix;
  if (IsSeparator(template_path.front())) return TemplatePathProblem::kAbsolute;
  if (colon == PathColon::kDriveOrStream && template_path.find(NativeChar(':')) != NativeView::npos)
    return TemplatePathProblem::kAbsolute;
  const NativeView output = template_path.substr(0, template_path.size() - suffix.size());
  std::size_t start = 0;
  NativeView last;
  bool names_device = false;
  while (start <= output.size()) {
    std::size_t end = start;
    while (end < output.size() && !IsSeparator(output[end])) ++end;
    last = output.substr(start, end - start);
    if (IsParentPart(last)) return TemplatePathProblem::kClimbsOut;
    names_device =
        names_device || (device_names == DeviceNames::kAreDevices && IsWindowsDeviceName(last));
    start = end + 1;
  }
  if (WithoutTrailingDotsAndBlanks(last).empty()) return TemplatePathProblem::kNoFileName;
  if (IsHeaderName(last)) return TemplatePathProblem::kHeaderName;
  if (names_device) return TemplatePathProblem::kDeviceName;
  return NativeString(output);
}

std::vector<NativeString> RelativePathParts(NativeView path) {
  std::vector<NativeString> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const NativeView part = path.substr(start, end - start);
    if (!part.empty() && !(part.size() == 1 && part[0] == NativeChar('.'))) {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string_view TemplatePathProblemText(TemplatePathProblem problem) {
  switch (problem) {
    case TemplatePathProblem::kNoInSuffix:
      return "does not end in .in";
    case TemplatePathProblem::kNoFileName:
      return "names no file without its .in";
    case TemplatePathProblem::kHeaderName:
      return "would write version.h or version_mb.h, which verstamp writes itself";
    case TemplatePathProblem::kAbsolute:
      return "is not a path relative to the repository";
    case TemplatePathProblem::kClimbsOut:
      return "leaves the repository through ..";
    case TemplatePathProblem::kDeviceName:
      return "names a Windows device (such as CON, NUL, AUX or COM1), not a file";
  }
  return {};
}

}  // namespace verstamp
