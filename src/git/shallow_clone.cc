#include "git/shallow_clone.h"

#include <cstddef>
#include <string_view>

#include "git/git_directory.h"
#include "platform/directory_path.h"
#include "platform/file.h"
#include "platform/native_string.h"

namespace verstamp {
namespace {

// More than the one path git writes into `commondir`.
constexpr std::size_t kCommonDirByteLimit = 4096;

// The path a `commondir` file holds, its line end dropped.
std::string_view CommonDirPath(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsShallowClone(const Directory& work_tree) {
  const NativeString shallow = NativeFromAscii("shallow");
  const Result<Directory> git_directory = OpenGitDirectory(work_tree);
  if (!git_directory) return false;
  if (HasEntry(*git_directory, shallow)) return true;
  const ExistingFile common =
      InspectFileToRead(*git_directory, NativeFromAscii("commondir"), kCommonDirByteLimit);
  if (common.kind != ExistingFile::Kind::kReadable) return false;
  const std::string_view path = CommonDirPath(common.head);
  if (path.empty()) return false;
  const Result<Directory> common_directory =
      OpenDirectoryAtPath(*git_directory, NativePathFromOutput(path));
  return common_directory && HasEntry(*common_directory, shallow);
}

}  // namespace verstamp
