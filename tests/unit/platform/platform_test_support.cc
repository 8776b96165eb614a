// The side of platform_test_support.h that needs nothing of either platform.
#include "platform_test_support.h"

#include <utility>

namespace verstamp {
namespace {

// The message of a failed check is made only when it failed, so the reason
// is read only from a result that has one.
Directory Opened(Result<Directory> opening, const NativeString& what) {
  EXPECT_TRUE(opening.has_value())
      << testing::PrintToString(what) << ": " << opening.error().reason;
  return opening ? std::move(opening).value() : Directory();
}

}  // namespace

Directory OpenedRoot(const NativeString& path) { return Opened(OpenRootDirectory(path), path); }

Directory OpenedSubdirectory(const Directory& parent, std::string_view name) {
  const NativeString native = Native(name);
  return Opened(OpenSubdirectory(parent, native), native);
}

}  // namespace verstamp
