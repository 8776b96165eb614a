#include "platform/parent_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verstamp {
namespace {

TEST(ParentPath, TakesTheLastNameOffUpToTheRoot) {
  const struct {
    PathStyle style;
    const char* path;
    std::optional<std::string> parent;
  } cases[] = {
      {PathStyle::kPosix, "/home/user/src", "/home/user"},
      {PathStyle::kPosix, "/home/user/src/", "/home/user"},
      {PathStyle::kPosix, "/home//user", "/home"},
      {PathStyle::kPosix, "/home", "/"},
      {PathStyle::kPosix, "/", std::nullopt},
      {PathStyle::kPosix, "//", std::nullopt},
      // A backslash is part of a name on POSIX.
      {PathStyle::kPosix, "/a\\b", "/"},
      {PathStyle::kWindows, "C:\\Users\\me\\src", "C:\\Users\\me"},
      {PathStyle::kWindows, "C:\\Users\\", "C:\\"},
      {PathStyle::kWindows, "C:\\Users", "C:\\"},
      {PathStyle::kWindows, "C:/Users/me", "C:/Users"},
      {PathStyle::kWindows, "C:\\", std::nullopt},
      {PathStyle::kWindows, "Z:", std::nullopt},
      {PathStyle::kWindows, "\\\\server\\share\\dir\\sub", "\\\\server\\share\\dir"},
      {PathStyle::kWindows, "\\\\server\\share\\dir", "\\\\server\\share"},
      {PathStyle::kWindows, "\\\\server\\share\\", std::nullopt},
      {PathStyle::kWindows, "\\\\server\\share", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParentPath(std::string_view(c.path), c.style), c.parent) << c.path;
  }
  // The same rules in the platform's wide form.
  EXPECT_EQ(ParentPath(std::wstring_view(L"C:\\\u00e9t\u00e9\\a"), PathStyle::kWindows),
            std::wstring(L"C:\\\u00e9t\u00e9"));
}

}  // namespace
}  // namespace verstamp
