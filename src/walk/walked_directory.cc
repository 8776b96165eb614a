#include "walk/walked_directory.h"

namespace verstamp {
namespace {

const NativeString& GitMarker() {
  static const NativeString marker = NativeFromAscii(".git");
  return marker;
}

}  // namespace

void ListAndLook(WalkedDirectory& directory) {
  if (directory.opening.status != DirectoryOpening::Status::kOpened) return;
  directory.listing = ListSubdirectories(directory.opening.directory);
  switch (directory.listing.git_entry) {
    case Listing::GitEntry::kAbsent:
      directory.holds_git = false;
      break;
    case Listing::GitEntry::kPresent:
      directory.holds_git = true;
      break;
    case Listing::GitEntry::kAsk:
      directory.holds_git = HasEntry(directory.opening.directory, GitMarker());
      break;
  }
}

}  // namespace verstamp
