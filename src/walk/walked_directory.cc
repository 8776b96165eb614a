#include "walk/walked_directory.h"

namespace verstamp {
namespace {

const NativeString& GitMarker() {
  static const NativeString kMarker = NativeFromAscii(".git");
  return kMarker;
}

}  // namespace

void ListAndLook(WalkedDirectory& directory) {
  if (!directory.opening) return;
  directory.listing = ListSubdirectories(*directory.opening);
  // A directory that could not be listed may hold ".git" all the same.
  switch (directory.listing ? directory.listing->git_entry : Listing::GitEntry::kAsk) {
    case Listing::GitEntry::kAbsent:
      directory.holds_git = false;
      break;
    case Listing::GitEntry::kPresent:
      directory.holds_git = true;
      break;
    case Listing::GitEntry::kAsk:
      directory.holds_git = HasEntry(*directory.opening, GitMarker());
      break;
  }
}

}  // namespace verstamp
