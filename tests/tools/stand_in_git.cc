// A stand-in for git under Wine, where a Linux git cannot answer a Windows
// program through a pipe. It answers from files in the git directory of its
// working directory, so that each repository can be given its own answers:
//   <git dir>/describe, rev-parse, log           standard output, as bytes
//   <git dir>/git-path                           that of rev-parse --git-path
//   <git dir>/<command>.status                   exit status (default 0)
//   <git dir>/<command>.err                      error output (else one line)
//   <git dir>/<command>.sleep                    milliseconds to wait first
// An answer recorded for one whole argument list is in
// <git dir>/answer-<key> (and .status, .err, .sleep beside it), where the
// key is the 64-bit FNV-1a hash of the arguments' UTF-8, joined by blanks,
// in 16 hexadecimal digits (harness.py's answer_key); it comes first.
// The git directory is $GIT_DIR, or ./.git, or where a ./.git file points,
// as with git itself. A missing answer exits 128 without output. Each call is
// logged to $STAND_IN_LOG as "working directory|arguments|program". Leading
// "-c name=value" options (verstamp's switches) are logged and passed over.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/win32/environment_win32.h"
#include "platform/win32/wide_win32.h"
#include "platform/win32/write_all_win32.h"
#include "util/utf8.h"

namespace {

std::string Utf8(const std::wstring& wide) {
  return verstamp::EncodeUtf8(verstamp::TextFromWide(wide));
}

std::optional<std::string> ReadFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(DWORD which, const std::string& bytes) {
  verstamp::WriteAll(GetStdHandle(which), bytes);
}

std::wstring GitDirectory() {
  if (std::wstring from_environment = verstamp::EnvironmentVariable(L"GIT_DIR");
      !from_environment.empty()) {
    return from_environment;
  }
  const DWORD attributes = GetFileAttributesW(L".git");
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    std::string link = ReadFile(L".git").value_or("");
    const std::string prefix = "gitdir: ";
    if (link.rfind(prefix, 0) == 0) {
      link = link.substr(prefix.size());
      while (!link.empty() && (link.back() == '\n' || link.back() == '\r')) link.pop_back();
      return verstamp::WideFromText(verstamp::DecodeUtf8(link));
    }
  }
  return L".git";
}

std::wstring AnswerKey(const std::string& arguments) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : arguments) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  }
  wchar_t key[17];
  swprintf(key, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return key;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t directory[32768];
  GetCurrentDirectoryW(32768, directory);
  wchar_t program[32768];
  GetModuleFileNameW(nullptr, program, 32768);
  std::wstring arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  if (const std::wstring log = verstamp::EnvironmentVariable(L"STAND_IN_LOG"); !log.empty()) {
    std::ofstream(std::filesystem::path(log), std::ios::binary | std::ios::app)
        << Utf8(std::wstring(directory) + L"|" + arguments + L"|" + program) << "\n";
  }

  // verstamp's switches ("-c name=value") stand before the command; the
  // answers are recorded for the command and what follows it.
  int first = 1;
  while (first + 1 < argc && std::wstring(argv[first]) == L"-c") first += 2;
  if (argc <= first) return 2;
  std::wstring command_arguments;
  for (int i = first; i < argc; ++i) {
    command_arguments += (i > first ? L" " : L"") + std::wstring(argv[i]);
  }
  std::wstring command = argv[first];
  if (command == L"rev-parse" && argc > first + 1 &&
      std::wstring(argv[first + 1]) == L"--git-path") {
    command = L"git-path";
  }
  std::wstring answer = GitDirectory() + L"/answer-" + AnswerKey(Utf8(command_arguments));
  if (GetFileAttributesW(answer.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (command != L"describe" && command != L"rev-parse" && command != L"git-path" &&
        command != L"log") {
      return 2;
    }
    answer = GitDirectory() + L"/" + command;
  }
  if (const std::optional<std::string> sleep = ReadFile(answer + L".sleep")) {
    Sleep(static_cast<DWORD>(std::stoul(*sleep)));
  }
  // describe's own words where there is no tag, as git says them.
  const std::string error_output = command == L"describe"
                                       ? "fatal: No names found, cannot describe anything.\n"
                                       : "stand-in error output for " + Utf8(command) + "\n";
  Write(STD_ERROR_HANDLE, ReadFile(answer + L".err").value_or(error_output));
  const std::optional<std::string> output = ReadFile(answer);
  if (!output) return 128;
  Write(STD_OUTPUT_HANDLE, *output);
  return std::stoi(ReadFile(answer + L".status").value_or("0"));
}
