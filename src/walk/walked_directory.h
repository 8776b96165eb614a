#pragma once

#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/native_string.h"
#include "walk/descriptor_budget.h"

namespace verstamp {

// A directory of the walk, opened through its parent and listed.
struct WalkedDirectory {
  WalkedDirectory() = default;
  WalkedDirectory(const WalkedDirectory&) = delete;
  WalkedDirectory& operator=(const WalkedDirectory&) = delete;

  // Declared first, so it is given back only after `opening` closed the
  // directory: a thread let go on by it finds the descriptor free.
  DescriptorPlace place;
  NativeString path;  // as the walk formed it from the root as typed
  Result<Directory> opening;
  Result<Listing> listing;
  bool holds_git = false;
};

// Lists an opened directory and looks whether it holds ".git".
void ListAndLook(WalkedDirectory& directory);

}  // namespace verstamp
