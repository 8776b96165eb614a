#include "platform/device_name.h"

#include <gtest/gtest.h>

#include <string>

namespace verstamp {
namespace {

TEST(IsWindowsDeviceName, AnyCaseAnyExtensionAndWhatWindowsDrops) {
  const struct {
    const char* part;
    bool device;
  } cases[] = {
      {"CON", true},           {"con", true},
      {"NUL", true},           {"aux.h", true},
      {"Aux.H", true},         {"COM1.txt", true},
      {"com9", true},          {"LPT0", false},
      {"lpt1.tar.gz", true},   {"PRN.", true},
      {"nul. .", true},        {"CON .txt", true},
      {"con.txt ", true},      {"CONIN$", true},
      {"conout$.log", true},   {"CLOCK$", false},
      {"COM\xC2\xB9", true},  // superscript one, in UTF-8
      {"LPT\xC2\xB3.h", true}, {"CONSOLE", false},
      {"CON_", false},         {"xCON", false},
      {"COM", false},          {"COM10", false},
      {"LPTx", false},         {"COM\xC2\xB4", false},  // an acute accent, no superscript
      {".con", false},         {"a.con", false},
      {"version.h", false},    {"", false},
      {"NUL:x", true},         {"Nul..x", true},
      {"aux.", true},          {"COM0", false},
      {" CON", false},
  };
  for (const auto& c : cases) {
    const std::string part = c.part;
    EXPECT_EQ(IsWindowsDeviceName(std::string_view(part)), c.device) << c.part;
  }
}

TEST(IsWindowsDeviceName, SuperscriptsAsUtf16Units) {
  EXPECT_TRUE(IsWindowsDeviceName(std::u16string_view(u"com\u00b2.txt")));
  EXPECT_TRUE(IsWindowsDeviceName(std::u16string_view(u"LPT\u00b9")));
  EXPECT_FALSE(IsWindowsDeviceName(std::u16string_view(u"COM\u2074")));
  EXPECT_TRUE(IsWindowsDeviceName(std::u16string_view(u"Nul.in")));
}

}  // namespace
}  // namespace verstamp
