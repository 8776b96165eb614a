// What platform/process.h promises that the POSIX layer keeps in ways of its
// own: no shell between verstamp and the program, and process groups.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/directory.h"
#include "platform/process.h"
#include "platform_test_support.h"

namespace verstamp {
namespace {

ChildResult RunDirectly(const NativeString& program, std::span<const std::string_view> arguments,
                        const Directory& where) {
  ChildRequest request;
  request.arguments = arguments;
  request.working_directory = &where;
  request.time_limit = std::chrono::milliseconds(20000);
  return RunProgram(Program{program, EnvironmentWithout({})}, request);
}

class PosixProcessTest : public HeldTempDirTest {};

TEST_F(PosixProcessTest, TheProgramItselfGetsTheArgumentsAsTheyAre) {
  constexpr std::array<std::string_view, 6> kArguments = {
      "-c", "printf '%s|' \"$@\"; echo", "sh", "a b", "$HOME", "*"};
  const ChildResult result = RunDirectly("/bin/sh", kArguments, directory_);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "a b|$HOME|*|\n");

  // A shell would run an executable text without "#!" as its own script;
  // started directly, it is no program.
  dir_.WriteFile("script", "echo ran > ran\necho v1-0-gabc1234\n");
  ASSERT_EQ(chmod((dir_ / "script").c_str(), 0755), 0);
  EXPECT_EQ(RunDirectly(dir_ / "script", {}, directory_).status, ChildResult::Status::kNotStarted);
  EXPECT_EQ(dir_.Names(), std::vector<NativeString>{"script"});
}

// Whether the process numbered `pid` has ended (a zombie has).
bool HasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number;
  std::string name;
  std::string state;
  return !(stat >> number >> name >> state) || state == "Z" || state == "X";
}

TEST_F(PosixProcessTest, WhatAChildLeavesInItsGroupIsNeitherAwaitedNorLeftRunning) {
  // The process left behind holds the output pipe open for a minute.
  constexpr std::array<std::string_view, 2> kArguments = {
      "-c", "sleep 60 & echo $! > left; echo v1-0-gabc1234"};
  const ChildResult result = RunDirectly("/bin/sh", kArguments, directory_);
  EXPECT_EQ(result.status, ChildResult::Status::kSucceeded);
  EXPECT_EQ(result.first_line, "v1-0-gabc1234\n");
  const pid_t left = std::stoi(dir_.ReadFile("left"));
  for (int wait = 0; wait < 100 && !HasEnded(left); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(HasEnded(left)) << "process " << left << " still runs";
  if (!HasEnded(left)) kill(left, SIGKILL);
}

}  // namespace
}  // namespace verstamp
