#include "walk/enclosing_work_tree.h"

#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/parent_path.h"

namespace verstamp {

std::optional<NativeString> EnclosingWorkTree(const NativeString& root) {
  const Result<Directory> opened = OpenRootDirectory(root);
  if (!opened) return std::nullopt;
  const std::optional<NativeString> absolute = AbsolutePath(*opened);
  if (!absolute) return std::nullopt;
  const NativeString marker = NativeFromAscii(".git");
  for (std::optional<NativeString> parent =
           ParentPath(std::basic_string_view<NativeChar>(*absolute), kNativePathStyle);
       parent; parent = ParentPath(std::basic_string_view<NativeChar>(*parent), kNativePathStyle)) {
    const Result<Directory> directory = OpenRootDirectory(*parent);
    if (directory && HasEntry(*directory, marker)) return parent;
  }
  return std::nullopt;
}

}  // namespace verstamp
