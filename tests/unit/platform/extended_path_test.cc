#include "platform/extended_path.h"

#include <gtest/gtest.h>

#include <string>

namespace verstamp {
namespace {

// The current directory of drive D: is kept; E: has none.
std::wstring DriveDirectory(wchar_t drive) { return drive == L'D' ? L"D:\\data" : L""; }

TEST(ExtendedPathFrom, MakesTheTypedPathAbsoluteAndKeepsEveryName) {
  const struct {
    const wchar_t* typed;
    const wchar_t* current;
    const wchar_t* extended;
  } cases[] = {
      // Names ending in "." or " " are their own, also inside the path.
      {L"lib.", L"C:\\work", L"\\\\?\\C:\\work\\lib."},
      {L"lib ", L"C:\\work", L"\\\\?\\C:\\work\\lib "},
      {L"lib.\\", L"C:\\work", L"\\\\?\\C:\\work\\lib."},
      {L"lib.\\a", L"C:\\work", L"\\\\?\\C:\\work\\lib.\\a"},
      {L"C:\\work\\lib. \\a", L"D:\\", L"\\\\?\\C:\\work\\lib. \\a"},
      {L"...", L"C:\\work", L"\\\\?\\C:\\work\\..."},
      // "." and ".." are resolved, ".." no further than the root.
      {L"lib.\\..\\lib", L"C:\\work", L"\\\\?\\C:\\work\\lib"},
      {L".\\lib//a/", L"C:\\work", L"\\\\?\\C:\\work\\lib\\a"},
      {L"..\\..\\..\\x", L"C:\\work", L"\\\\?\\C:\\x"},
      {L"C:\\proj\\.", L"C:\\work", L"\\\\?\\C:\\proj"},
      {L"lib", L"C:\\", L"\\\\?\\C:\\lib"},
      // A drive root keeps its separator, once.
      {L"C:\\", L"D:\\", L"\\\\?\\C:\\"},
      {L"C:/", L"D:\\", L"\\\\?\\C:\\"},
      {L"C:\\..", L"D:\\", L"\\\\?\\C:\\"},
      // A drive without a separator is that drive's current directory.
      {L"C:", L"C:\\work", L"\\\\?\\C:\\work"},
      {L"C:.", L"C:\\work", L"\\\\?\\C:\\work"},
      {L"c:src", L"C:\\work", L"\\\\?\\C:\\work\\src"},
      {L"D:src", L"C:\\work", L"\\\\?\\D:\\data\\src"},
      {L"E:src", L"C:\\work", L"\\\\?\\E:\\src"},
      // A leading separator is the root of the current drive or share.
      {L"\\src", L"C:\\work", L"\\\\?\\C:\\src"},
      {L"\\src", L"\\\\server\\share\\work", L"\\\\?\\UNC\\server\\share\\src"},
      {L"src", L"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\src"},
      // A share is a root.
      {L"\\\\server\\share\\", L"C:\\work", L"\\\\?\\UNC\\server\\share\\"},
      {L"\\\\server\\share", L"C:\\work", L"\\\\?\\UNC\\server\\share\\"},
      {L"//server/share/dir/", L"C:\\work", L"\\\\?\\UNC\\server\\share\\dir"},
      {L"\\\\server\\share\\..\\x", L"C:\\work", L"\\\\?\\UNC\\server\\share\\x"},
      // A device path is the same device, resolved.
      {L"\\\\.\\C:\\", L"D:\\", L"\\\\?\\C:\\"},
      {L"\\\\.\\C:\\x\\..\\y.", L"D:\\", L"\\\\?\\C:\\y."},
      {L"//./C:/x", L"D:\\", L"\\\\?\\C:\\x"},
      {L"\\\\.\\C:", L"D:\\", L"\\\\?\\C:"},
      {L"\\\\.\\UNC\\server\\share\\x", L"D:\\", L"\\\\?\\UNC\\server\\share\\x"},
      // An extended path stands as typed, but for separators at its end.
      {L"\\\\?\\C:\\x", L"D:\\", L"\\\\?\\C:\\x"},
      {L"\\\\?\\C:\\x\\..\\lib.", L"D:\\", L"\\\\?\\C:\\x\\..\\lib."},
      {L"\\\\?\\C:\\x\\", L"D:\\", L"\\\\?\\C:\\x"},
      {L"\\\\?\\C:\\", L"D:\\", L"\\\\?\\C:\\"},
      {L"\\\\?\\UNC\\server\\share\\", L"D:\\", L"\\\\?\\UNC\\server\\share\\"},
      // A current directory in extended form.
      {L"lib.", L"\\\\?\\C:\\work", L"\\\\?\\C:\\work\\lib."},
      // What names no directory.
      {L"", L"C:\\work", L""},
      {L"\\\\server", L"C:\\work", L""},
      {L"\\\\server\\", L"C:\\work", L""},
      {L"lib", L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedPathFrom(c.typed, c.current, DriveDirectory), c.extended)
        << "typed '" << testing::PrintToString(std::wstring(c.typed)) << "' in "
        << testing::PrintToString(std::wstring(c.current));
  }
}

TEST(ChildPath, AddsOneSeparator) {
  EXPECT_EQ(ChildPath(L"\\\\?\\C:\\", L"name"), L"\\\\?\\C:\\name");
  EXPECT_EQ(ChildPath(L"\\\\?\\UNC\\server\\share\\", L"name"), L"\\\\?\\UNC\\server\\share\\name");
  EXPECT_EQ(ChildPath(L"\\\\?\\C:\\work", L"name"), L"\\\\?\\C:\\work\\name");
}

TEST(PlainPath, IsTheFormOtherProgramsTake) {
  const struct {
    const wchar_t* extended;
    const wchar_t* plain;
    bool names_the_same;
  } cases[] = {
      {L"\\\\?\\C:\\", L"C:\\", true},
      {L"\\\\?\\C:\\work\\app", L"C:\\work\\app", true},
      {L"\\\\?\\UNC\\server\\share\\app", L"\\\\server\\share\\app", true},
      {L"\\\\?\\Volume{1234}\\app", L"\\\\.\\Volume{1234}\\app", true},
      // A plain path would drop the "." or " ".
      {L"\\\\?\\C:\\lib.\\app", L"C:\\lib.\\app", false},
      {L"\\\\?\\C:\\work\\lib ", L"C:\\work\\lib ", false},
      {L"\\\\?\\Volume{1234}\\lib.", L"\\\\.\\Volume{1234}\\lib.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainPath(c.extended), c.plain);
    EXPECT_EQ(PlainPathNamesTheSame(c.extended), c.names_the_same)
        << testing::PrintToString(std::wstring(c.extended));
  }
}

}  // namespace
}  // namespace verstamp
