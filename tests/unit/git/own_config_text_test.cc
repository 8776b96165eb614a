#include "git/own_config_text.h"

#include <gtest/gtest.h>

namespace verstamp {
namespace {

TEST(ConfigTextMayNameFilter, AnyFilterSectionOrIncludeInAnyCase) {
  const struct {
    const char* text;
    bool may_name_filter;
  } cases[] = {
      {"", false},
      {"[core]\n\trepositoryformatversion = 0\n\tbare = false\n", false},
      {"[remote \"origin\"]\n\turl = https://example.invalid/x.git\n", false},
      {"[filter \"lfs\"]\n\tclean = git-lfs clean -- %f\n", true},
      {"[FiLtEr \"evil\"]\n\tprocess = ./x\n", true},
      {"[filter.evil]\n\tclean = ./x\n", true},
      {"[include]\n\tpath = ../elsewhere\n", true},
      {"[includeIf \"gitdir:/src/\"]\n\tpath = x\n", true},
      {"[INCLUDE]\n\tpath = x\n", true},
      // A comment is not told apart: git is asked.
      {"# no filter here\n[core]\n", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConfigTextMayNameFilter(c.text), c.may_name_filter) << c.text;
  }
}

}  // namespace
}  // namespace verstamp
