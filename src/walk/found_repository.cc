#include "walk/found_repository.h"

#include <utility>

namespace verstamp {

FoundRepository FindRepository(std::shared_ptr<const Directory> directory, NativeString path,
                               std::optional<FileTime> listed_creation_time,
                               const Directory* parent, ReleaseWait* release_wait) {
  std::optional<NativeString> parent_path;
  if (parent != nullptr) {
    parent_path = AbsolutePath(*parent);
  } else if (std::optional<NativeString> own = AbsolutePath(*directory)) {
    parent_path = JoinPath(*own, NativeFromAscii(".."));
  }
  return FoundRepository{std::move(directory), std::move(path), listed_creation_time,
                         std::move(parent_path), release_wait};
}

}  // namespace verstamp
