#include "app/nothing_stamped.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(NothingStampedMessage, SaysWhatToType) {
  const struct {
    EmptyRun run;
    const char* message;
  } cases[] = {
      {{NativeFromAscii("clone"), true, std::nullopt},
       "clone is a git working tree; add --include-root to stamp it too"},
      {{NativeFromAscii("empty"), false, std::nullopt}, "no git working tree in or below empty"},
      {{NativeFromAscii("."), false, NativeFromAscii("/src/project")},
       "no git working tree in or below . (. lies inside the working tree /src/project: run "
       "verstamp --include-root /src/project)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NothingStampedMessage(c.run), NativeFromAscii(c.message));
  }
}

}  // namespace
}  // namespace verstamp
