#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verstamp {
namespace {

TEST(TemporaryName, IsNamedAfterTheFileAndTheProcess) {
  EXPECT_EQ(TemporaryName(NativeFromAscii("version.h"), 4242, 0),
            NativeFromAscii("version.h.verstamp-4242.tmp"));
  EXPECT_EQ(TemporaryName(NativeFromAscii("exclude"), 7, 3),
            NativeFromAscii("exclude.verstamp-7-3.tmp"));
}

TEST(TemporaryWriterOf, OnlyWhatTemporaryNameGives) {
  const struct {
    const char* name;
    std::optional<std::uint64_t> writer;
  } cases[] = {
      {"version.h.verstamp-4242.tmp", 4242},
      {"version_mb.h.verstamp-1-99.tmp", 1},
      {"a.verstamp-1.tmp.verstamp-2.tmp", 2},
      {"x.verstamp-18446744073709551.tmp", 18446744073709551u},
      {"version.h", std::nullopt},
      {".verstamp-12.tmp", std::nullopt},  // names no file
      {"version.h.verstamp-.tmp", std::nullopt},
      {"version.h.verstamp-12.tmp.old", std::nullopt},
      {"version.h.verstamp-12-.tmp", std::nullopt},
      {"version.h.verstamp-12-3-4.tmp", std::nullopt},
      {"version.h.verstamp-012.tmp", std::nullopt},
      {"version.h.verstamp-x12.tmp", std::nullopt},
      {"version.h.verstamp-12345678901234567890.tmp", std::nullopt},  // no process number
      {"version.h.VERSTAMP-12.tmp", std::nullopt},
      {"version.h.verstamp-12.TMP", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemporaryWriterOf(NativeFromAscii(c.name)), c.writer) << c.name;
  }
  for (const std::uint64_t process : {std::uint64_t{1}, std::uint64_t{4194304}}) {
    for (const int attempt : {0, 1, 99}) {
      EXPECT_EQ(TemporaryWriterOf(TemporaryName(NativeFromAscii("out.rc"), process, attempt)),
                process);
    }
  }
}

}  // namespace
}  // namespace verstamp
