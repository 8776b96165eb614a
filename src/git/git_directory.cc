#include "git/git_directory.h"

#include <cstddef>
#include <optional>
#include <string>

#include "git/index_gitlinks.h"
#include "platform/directory_path.h"
#include "platform/file.h"
#include "platform/native_string.h"

namespace verstamp {
namespace {

// More than a `.git` file written by git holds.
constexpr std::size_t kGitFileByteLimit = 4096;

}  // namespace

Result<Directory> OpenGitDirectory(const Directory& work_tree) {
  const NativeString dot_git = NativeFromAscii(".git");
  Result<Directory> directory = OpenSubdirectory(work_tree, dot_git);
  if (directory) return directory;
  const ExistingFile file = InspectFileToRead(work_tree, dot_git, kGitFileByteLimit);
  if (file.kind != ExistingFile::Kind::kReadable) return directory;
  const std::optional<std::string> named = GitDirectoryOfGitFile(file.head);
  if (!named) return directory;
  return OpenDirectoryAtPath(work_tree, NativePathFromOutput(*named));
}

}  // namespace verstamp
