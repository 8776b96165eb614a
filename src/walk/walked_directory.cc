#include "walk/walked_directory.h"

#include "platform/file.h"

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
  // What a killed run left of a header, a template's output or any file it
  // was replacing here goes before anything in the directory is stamped.
  if (directory.listing && !directory.listing->leftover_temporaries.empty()) {
    RemoveLeftoverTemporaries(*directory.opening, directory.listing->leftover_temporaries);
  }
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
