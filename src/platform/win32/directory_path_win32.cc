#include <windows.h>

#include "platform/directory_path.h"
#include "platform/extended_path.h"
#include "platform/win32/system_error_win32.h"
#include "platform/win32/wide_win32.h"
#include "util/utf8.h"

namespace verstamp {

NativeString NativePathFromOutput(std::string_view bytes) {
  return WideFromText(DecodeUtf8(bytes));
}

Result<Directory> OpenDirectoryAtPath(const Directory& base, const NativeString& path) {
  // Made absolute against the held directory's own path; a drive-relative
  // path on another drive ("D:x") starts at that drive's root, as this
  // process keeps no current directory for it that the path could mean.
  const std::wstring extended =
      ExtendedPathFrom(path, base.system_path(), [](wchar_t) { return std::wstring(); });
  if (extended.empty()) return FailureOf(ERROR_PATH_NOT_FOUND);
  return OpenRootDirectory(extended);
}

Result<void> MakeSubdirectory(const Directory& parent, const NativeString& name) {
  if (CreateDirectoryW(ChildPath(parent.system_path(), name).c_str(), nullptr) == 0) {
    return FailureOf(GetLastError());
  }
  return {};
}

}  // namespace verstamp
