#include "app/nothing_stamped.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(NothingStampedMessage, SaysWhatToType) {
  const struct {
    EmptyRun run;
    const char* message;
  } cases[] = {
      {{NativeFromAscii("clone"), true, std::nullopt, ShellStyle::kPosix},
       "clone is a git working tree; add --include-root to stamp it too"},
      {{NativeFromAscii("empty"), false, std::nullopt, ShellStyle::kPosix},
       "no git working tree in or below empty"},
      {{NativeFromAscii("."), false, NativeFromAscii("/src/project"), ShellStyle::kPosix},
       "no git working tree in or below . (. lies inside the working tree /src/project: run "
       "verstamp --include-root /src/project)"},
      {{NativeFromAscii("."), false, NativeFromAscii("/src/it's mine"), ShellStyle::kPosix},
       "no git working tree in or below . (. lies inside the working tree /src/it's mine: run "
       "verstamp --include-root '/src/it'\\''s mine')"},
      {{NativeFromAscii("."), false, NativeFromAscii("C:\\my src"), ShellStyle::kCommandPrompt},
       "no git working tree in or below . (. lies inside the working tree C:\\my src: run "
       "verstamp --include-root \"C:\\my src\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NothingStampedMessage(c.run), NativeFromAscii(c.message));
  }
}

}  // namespace
}  // namespace verstamp
