#include "git/version_query.h"

#include <gtest/gtest.h>

#include <vector>

namespace verstamp {
namespace {

using Status = ChildResult::Status;

// Answers describe and rev-parse from a script and records what it was asked.
class ScriptedGit final : public GitRunner {
 public:
  ScriptedGit(ChildResult describe, ChildResult rev_parse)
      : describe_(std::move(describe)), rev_parse_(std::move(rev_parse)) {}

  ChildResult Run(const NativeString& work_tree, std::span<const std::string_view> arguments,
                  ErrorOutput error_output) const override {
    std::string call(work_tree.begin(), work_tree.end());
    for (const std::string_view argument : arguments) call.append(" ").append(argument);
    call += error_output == ErrorOutput::kDiscard ? " 2>null" : "";
    calls.push_back(call);
    return arguments.front() == "describe" ? describe_ : rev_parse_;
  }

  mutable std::vector<std::string> calls;

 private:
  ChildResult describe_;
  ChildResult rev_parse_;
};

constexpr const char* kHash = "0123456789abcdef0123456789abcdef01234567\n";

struct QueryCase {
  const char* name;
  ChildResult describe;
  ChildResult rev_parse;
  VersionAnswer answer;
  std::size_t calls;
};

TEST(QueryVersion, DescribeThenHashFallback) {
  const QueryCase cases[] = {
      {"tagged", {Status::kSucceeded, "v1.2-5-gabc1234\n"}, {}, {u"v1.2-5-gabc1234", 0}, 1},
      {"untagged", {Status::kFailed, ""}, {Status::kSucceeded, kHash}, {u"0123456", 0}, 2},
      {"describe printed an empty line",
       {Status::kSucceeded, "\r\n"},
       {Status::kSucceeded, kHash},
       {u"0123456", 0},
       2},
      {"describe printed nothing",
       {Status::kSucceeded, ""},
       {Status::kSucceeded, kHash},
       {u"0123456", 0},
       2},
      // An empty repository: rev-parse prints "HEAD" and fails.
      {"no commits", {Status::kFailed, ""}, {Status::kFailed, "HEAD\n"}, {u"", 0}, 2},
      {"failed describe output is ignored",
       {Status::kFailed, "fatal\n"},
       {Status::kSucceeded, kHash},
       {u"0123456", 0},
       2},
      {"neither starts", {Status::kNotStarted, ""}, {Status::kNotStarted, ""}, {u"", 2}, 2},
      {"only describe starts not",
       {Status::kNotStarted, ""},
       {Status::kSucceeded, "abc\n"},
       {u"abc", 1},
       2},
  };
  for (const QueryCase& c : cases) {
    const ScriptedGit git(c.describe, c.rev_parse);
    const VersionAnswer answer = QueryVersion(git, NativeFromAscii("/src/app"));
    EXPECT_EQ(answer.version, c.answer.version) << c.name;
    EXPECT_EQ(answer.runs_not_started, c.answer.runs_not_started) << c.name;
    ASSERT_EQ(git.calls.size(), c.calls) << c.name;
    EXPECT_EQ(git.calls[0], "/src/app describe --tags --long 2>null") << c.name;
    if (c.calls > 1) {
      EXPECT_EQ(git.calls[1], "/src/app rev-parse HEAD") << c.name;
    }
  }
}

}  // namespace
}  // namespace verstamp
