#include "header/replacement.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

ExistingFile Readable(FileTime modified) {
  ExistingFile existing;
  existing.kind = ExistingFile::Kind::kReadable;
  existing.modified = modified;
  return existing;
}

TEST(TemplateOutputTime, NeverBeforeItsTemplateAndTheTimeOfWritingAfterAnEdit) {
  const FileTime headers{1000, 0};
  const FileTime before_headers{900, 0};
  const FileTime edited{2000, 5};
  const FileTime written{3000, 0};
  const ExistingFile missing;
  const std::optional<FileTime> now;  // the time of writing
  const struct {
    const char* name;
    bool rebuild_on_change;
    bool holds_the_same;
    ExistingFile existing;
    std::optional<FileTime> template_modified;
    std::optional<FileTime> time;
  } cases[] = {
      {"a template older than the headers", false, false, Readable(headers), before_headers,
       headers},
      {"the first output of a later template", false, false, missing, edited, edited},
      {"an output as old as its template", false, false, Readable(edited), edited, edited},
      {"an output written after its template", false, false, Readable(written), edited, edited},
      {"an output older than its edited template", false, true, Readable(headers), edited, now},
      {"a template of no known time", false, false, Readable(headers), std::nullopt, headers},
      // --rebuild-on-change: the bytes decide, as for the headers.
      {"the same bytes", true, true, Readable(headers), edited, headers},
      {"other bytes", true, false, Readable(written), edited, now},
      {"no output before", true, false, missing, before_headers, now},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemplateOutputTime(headers, c.rebuild_on_change, c.holds_the_same, c.existing,
                                 c.template_modified),
              c.time)
        << c.name;
  }
  // Without a time to date back to, every file keeps the time of writing.
  EXPECT_EQ(TemplateOutputTime(std::nullopt, false, true, Readable(headers), edited), now);
}

}  // namespace
}  // namespace verstamp
