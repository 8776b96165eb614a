#include "exclude/exclude_lines.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

struct ExcludeCase {
  const char* what;
  std::string_view before;
  std::string_view after;
};

TEST(WithHiddenHeaders, AddsEachLineOnceAndKeepsTheRest) {
  const ExcludeCase cases[] = {
      {"empty file", "", "/version.h\n/version_mb.h\n"},
      {"git's comments stay", "# comment\n*.o\n", "# comment\n*.o\n/version.h\n/version_mb.h\n"},
      {"last line without its end", "*.o", "*.o\n/version.h\n/version_mb.h\n"},
      {"both there already", "/version.h\n/version_mb.h\n", "/version.h\n/version_mb.h\n"},
      {"both there, in another order", "/version_mb.h\n*.o\n/version.h",
       "/version_mb.h\n*.o\n/version.h"},
      {"one there", "/version_mb.h\n", "/version_mb.h\n/version.h\n"},
      {"CRLF file keeps CRLF", "*.o\r\n", "*.o\r\n/version.h\r\n/version_mb.h\r\n"},
      {"CRLF file, last line without its end", "# a\r\n*.o",
       "# a\r\n*.o\r\n/version.h\r\n/version_mb.h\r\n"},
      {"a line with CR counts as there", "/version.h\r\n", "/version.h\r\n/version_mb.h\r\n"},
      {"only the first line's end is followed", "a\nb\r\n", "a\nb\r\n/version.h\n/version_mb.h\n"},
      {"other patterns are no match", "version.h\n/version.h.bak\n# /version_mb.h\n",
       "version.h\n/version.h.bak\n# /version_mb.h\n/version.h\n/version_mb.h\n"},
      {"a negation is no match", "!/version.h\n", "!/version.h\n/version.h\n/version_mb.h\n"},
      {"blank lines stay", "\n\n", "\n\n/version.h\n/version_mb.h\n"},
      {"bytes that are no UTF-8 stay", "\xff\xfe\n", "\xff\xfe\n/version.h\n/version_mb.h\n"},
  };
  for (const ExcludeCase& c : cases) {
    EXPECT_EQ(WithHiddenHeaders(c.before), c.after) << c.what;
    // Applied again, nothing changes: a second run writes nothing.
    EXPECT_EQ(WithHiddenHeaders(c.after), c.after) << c.what;
  }
}

}  // namespace
}  // namespace verstamp
