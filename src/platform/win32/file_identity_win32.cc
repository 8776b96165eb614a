#include <windows.h>

#include "platform/extended_path.h"
#include "platform/file_identity.h"
#include "platform/win32/handle_win32.h"

namespace verstamp {

std::optional<FileIdentity> IdentityOf(const Directory& directory, const NativeString& name) {
  // Attributes only, shared every way, so that asking disturbs no one; a
  // directory opens too (backup semantics), and a reparse point as itself.
  const UniqueHandle file(
      CreateFileW(ChildPath(directory.system_path(), name).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace verstamp
