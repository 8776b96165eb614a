#include "platform/shell_word.h"

#include <gtest/gtest.h>

#include <string>

namespace verstamp {
namespace {

TEST(ShellWord, QuotesWhatTheShellWouldSplitOrRead) {
  const struct {
    ShellStyle style;
    const char* word;
    const char* shown;
  } cases[] = {
      {ShellStyle::kPosix, "/src/project", "/src/project"},
      {ShellStyle::kPosix, "/src/my project", "'/src/my project'"},
      {ShellStyle::kPosix, "/src/it's", "'/src/it'\\''s'"},
      {ShellStyle::kPosix, "/src/$HOME", "'/src/$HOME'"},
      {ShellStyle::kPosix, "/src/a\\b", "'/src/a\\b'"},
      {ShellStyle::kPosix, "/src/*", "'/src/*'"},
      {ShellStyle::kPosix, "~user", "'~user'"},
      {ShellStyle::kPosix, "", "''"},
      {ShellStyle::kPosix, "/src/caf\xC3\xA9", "'/src/caf\xC3\xA9'"},
      {ShellStyle::kCommandPrompt, "C:\\src\\project", "C:\\src\\project"},
      {ShellStyle::kCommandPrompt, "C:\\src\\my project", "\"C:\\src\\my project\""},
      {ShellStyle::kCommandPrompt, "C:\\src\\a&b", "\"C:\\src\\a&b\""},
      {ShellStyle::kCommandPrompt, "C:\\src\\(x86)", "\"C:\\src\\(x86)\""},
      {ShellStyle::kCommandPrompt, "C:\\src\\a;b,c=d", "\"C:\\src\\a;b,c=d\""},
      {ShellStyle::kCommandPrompt, "C:\\src\\it's", "\"C:\\src\\it's\""},
      {ShellStyle::kCommandPrompt, "", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShellWord(std::string_view(c.word), c.style), c.shown) << c.word;
  }
  EXPECT_EQ(ShellWord(std::wstring_view(L"Z:\\a b"), ShellStyle::kCommandPrompt), L"\"Z:\\a b\"");
}

}  // namespace
}  // namespace verstamp
