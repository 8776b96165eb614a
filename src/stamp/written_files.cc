#include "stamp/written_files.h"

#include <algorithm>
#include <optional>

namespace verstamp {
namespace {

std::vector<FileIdentity> HeaderIdentities(const Directory& directory) {
  std::vector<FileIdentity> identities;
  for (const char* name : {"version.h", "version_mb.h"}) {
    if (const std::optional<FileIdentity> identity = IdentityOf(directory, NativeFromAscii(name))) {
      identities.push_back(*identity);
    }
  }
  return identities;
}

}  // namespace

WrittenFiles::WrittenFiles(const Directory& repository)
    : identities_(HeaderIdentities(repository)) {}

bool WrittenFiles::Reaches(const Directory& folder, const NativeString& name) const {
  const std::optional<FileIdentity> identity = IdentityOf(folder, name);
  if (!identity) return false;
  const std::vector<FileIdentity> folder_headers = HeaderIdentities(folder);
  return std::find(identities_.begin(), identities_.end(), *identity) != identities_.end() ||
         std::find(folder_headers.begin(), folder_headers.end(), *identity) != folder_headers.end();
}

void WrittenFiles::Add(const Directory& folder, const NativeString& name) {
  if (const std::optional<FileIdentity> identity = IdentityOf(folder, name)) {
    identities_.push_back(*identity);
  }
}

}  // namespace verstamp
