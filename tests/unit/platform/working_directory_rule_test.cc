#include "platform/working_directory_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace verstamp {
namespace {

using Fault = WorkingDirectoryFault;

TEST(WorkingDirectoryFaultOf, TheFirstNameAPlainPathCannotHold) {
  const struct {
    const wchar_t* extended;
    std::optional<Fault> fault;
    const wchar_t* name;
  } cases[] = {
      {L"\\\\?\\C:\\work\\app", std::nullopt, L""},
      {L"\\\\?\\C:\\", std::nullopt, L""},
      {L"\\\\?\\UNC\\server\\share\\app", std::nullopt, L""},
      {L"\\\\?\\C:\\work\\app.v1\\lib..x", std::nullopt, L""},
      {L"\\\\?\\C:\\work\\lib.", Fault::kNameEndsInDotOrSpace, L"lib."},
      {L"\\\\?\\C:\\work\\lib \\app", Fault::kNameEndsInDotOrSpace, L"lib "},
      {L"\\\\?\\C:\\work\\...", Fault::kNameEndsInDotOrSpace, L"..."},
      {L"\\\\?\\C:\\work\\CON", Fault::kDeviceName, L"CON"},
      {L"\\\\?\\C:\\work\\aux.h", Fault::kDeviceName, L"aux.h"},
      {L"\\\\?\\C:\\work\\NUL\\x\\app", Fault::kDeviceName, L"NUL"},
      {L"\\\\?\\UNC\\server\\share\\com1.txt", Fault::kDeviceName, L"com1.txt"},
      // From the root down; a name's dot before its device name.
      {L"\\\\?\\C:\\con.\\lpt1", Fault::kNameEndsInDotOrSpace, L"con."},
      {L"\\\\?\\C:\\lpt1\\con.", Fault::kDeviceName, L"lpt1"},
      // The root's own names are the system's.
      {L"\\\\?\\UNC\\con\\nul\\app", std::nullopt, L""},
      {L"\\\\?\\GLOBALROOT\\Device\\app", std::nullopt, L""},
  };
  for (const auto& c : cases) {
    const std::optional<PlainPathFault> found = WorkingDirectoryFaultOf(c.extended);
    const std::string shown = testing::PrintToString(std::wstring(c.extended));
    ASSERT_EQ(found.has_value(), c.fault.has_value()) << shown;
    if (!found) continue;
    EXPECT_EQ(found->fault, *c.fault) << shown;
    EXPECT_EQ(found->name, c.name) << shown;
  }
}

TEST(WorkingDirectoryFaultOf, APlainPathOfMoreThan258Characters) {
  // "C:\" and a name: the plain path's length is what counts, not the
  // extended one's four more.
  for (const std::size_t length : {std::size_t{246}, std::size_t{258}, std::size_t{259},
                                   std::size_t{300}, std::size_t{32000}}) {
    const std::wstring extended = L"\\\\?\\C:\\" + std::wstring(length - 3, L'd');
    const std::optional<PlainPathFault> found = WorkingDirectoryFaultOf(extended);
    EXPECT_EQ(found.has_value(), length > 258) << length;
    if (found) {
      EXPECT_EQ(found->fault, Fault::kTooLong) << length;
      EXPECT_TRUE(found->name.empty()) << length;
    }
  }
  // A share's plain path is two characters shorter than its extended
  // path's "UNC\" part: "\\server\share\" and a name.
  const std::wstring share = L"\\\\?\\UNC\\server\\share\\";
  const std::size_t plain_root = share.size() - 6;
  EXPECT_FALSE(WorkingDirectoryFaultOf(share + std::wstring(258 - plain_root, L'd')));
  EXPECT_TRUE(WorkingDirectoryFaultOf(share + std::wstring(259 - plain_root, L'd')));
}

}  // namespace
}  // namespace verstamp
