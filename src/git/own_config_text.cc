#include "git/own_config_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "git/git_directory.h"
#include "platform/file.h"
#include "platform/native_string.h"

namespace verstamp {
namespace {

// More than any configuration written by hand; a longer one is left to git.
constexpr std::size_t kConfigTextLimit = 65536;

bool ContainsIgnoringCase(std::string_view text, std::string_view lower_word) {
  return std::search(text.begin(), text.end(), lower_word.begin(), lower_word.end(),
                     [](char a, char b) {
                       return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
                     }) != text.end();
}

}  // namespace

bool ConfigTextMayNameFilter(std::string_view text) {
  return ContainsIgnoringCase(text, "filter") || ContainsIgnoringCase(text, "include");
}

bool OwnConfigMayNameFilter(const Directory& work_tree) {
  const Result<Directory> git_directory = OpenGitDirectory(work_tree);
  if (!git_directory) return true;
  if (HasEntry(*git_directory, NativeFromAscii("commondir"))) return true;
  for (const std::string_view name :
       {std::string_view("config"), std::string_view("config.worktree")}) {
    const ExistingFile file = InspectFile(*git_directory, NativeFromAscii(name), kConfigTextLimit);
    switch (file.kind) {
      case ExistingFile::Kind::kMissing:
        continue;
      case ExistingFile::Kind::kRefused:
        return true;
      case ExistingFile::Kind::kReadable:
        if (file.head.size() >= kConfigTextLimit || ConfigTextMayNameFilter(file.head)) return true;
        break;
    }
  }
  return false;
}

}  // namespace verstamp
