#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "platform/first_line.h"
#include "platform/process.h"
#include "platform/win32/environment_win32.h"
#include "platform/win32/handle_win32.h"

namespace verstamp {
namespace {

std::vector<std::wstring> Split(std::wstring_view list, wchar_t separator) {
  std::vector<std::wstring> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(separator, start);
    if (end == std::wstring_view::npos) end = list.size();
    items.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// A drive path ("C:\bin", "C:/bin") or a UNC path ("\\server\share"). Not a
// relative path, and not "\bin" either, which means the current drive.
bool IsAbsolute(std::wstring_view path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && separator(path[2])) {
    return true;
  }
  return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

bool IsBatchFile(std::wstring_view path) {
  const std::wstring_view extension = path.substr(path.size() < 4 ? 0 : path.size() - 4);
  return EqualIgnoringCase(extension, L".bat") || EqualIgnoringCase(extension, L".cmd");
}

// The extensions that CreateProcessW can start: programs directly, batch
// files through the command interpreter.
bool IsRunnable(std::wstring_view extension) {
  for (const wchar_t* runnable : {L".com", L".exe", L".bat", L".cmd"}) {
    if (EqualIgnoringCase(extension, runnable)) return true;
  }
  return false;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring CommandInterpreter() {
  std::wstring directory(MAX_PATH, L'\0');
  const UINT size = GetSystemDirectoryW(directory.data(), MAX_PATH);
  directory.resize(size < MAX_PATH ? size : 0);
  return directory + L"\\cmd.exe";
}

// What CreateProcessW is given. The arguments are this program's own fixed
// words (no blanks, no quotes), so only the program's path needs quoting.
struct CommandLine {
  std::wstring application;
  std::wstring line;
};

CommandLine CommandLineFor(const NativeString& program,
                           std::span<const std::string_view> arguments) {
  std::wstring quoted = L"\"" + program + L"\"";
  for (const std::string_view argument : arguments) {
    quoted.push_back(L' ');
    quoted.append(argument.begin(), argument.end());
  }
  if (!IsBatchFile(program)) return CommandLine{program, quoted};
  // A batch file runs in the command interpreter, named by its full path:
  // /d skips the interpreter's AutoRun commands, /s /c takes the rest as it
  // stands between the outer quotes.
  return CommandLine{CommandInterpreter(), L"cmd.exe /d /s /c \"" + quoted + L"\""};
}

std::wstring EnvironmentBlock(const std::vector<NativeString>& environment) {
  std::wstring block;
  for (const NativeString& variable : environment) {
    block.append(variable);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  if (environment.empty()) block.push_back(L'\0');
  return block;
}

UniqueHandle InheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return UniqueHandle();
  }
  return UniqueHandle(copy);
}

UniqueHandle InheritableNull() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr));
}

std::string ReadFirstLineToEnd(HANDLE pipe) {
  FirstLineReader reader;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    reader.Take(std::string_view(buffer, count));
  }
  return reader.Release();
}

bool WaitForSuccess(HANDLE process) {
  DWORD exit_code = 1;
  return WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
         GetExitCodeProcess(process, &exit_code) && exit_code == 0;
}

}  // namespace

std::optional<NativeString> FindOnSearchPath(std::string_view name) {
  std::wstring extensions = EnvironmentVariable(L"PATHEXT");
  if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD";
  const std::wstring wide_name(name.begin(), name.end());
  // The command interpreter would look in the current directory first; that
  // is the repository being stamped, so only absolute entries count.
  for (std::wstring directory : Split(EnvironmentVariable(L"PATH"), L';')) {
    // An entry may stand in quotes.
    if (directory.size() >= 2 && directory.front() == L'"' && directory.back() == L'"') {
      directory = directory.substr(1, directory.size() - 2);
    }
    if (!IsAbsolute(directory)) continue;
    if (directory.back() != L'\\' && directory.back() != L'/') directory.push_back(L'\\');
    for (const std::wstring& extension : Split(extensions, L';')) {
      if (!IsRunnable(extension)) continue;
      std::wstring candidate = directory;
      candidate.append(wide_name).append(extension);
      if (IsFile(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

std::vector<NativeString> EnvironmentWithout(std::span<const std::string_view> removed) {
  std::vector<NativeString> kept;
  wchar_t* const block = GetEnvironmentStringsW();
  if (block == nullptr) return kept;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    const std::wstring_view variable(entry);
    entry += variable.size() + 1;
    // Names are case-insensitive; a leading '=' belongs to the name (the
    // per-drive current directories are kept as "=C:=C:\...").
    const std::wstring_view name = variable.substr(0, variable.find(L'=', 1));
    const bool drop = std::any_of(removed.begin(), removed.end(), [name](std::string_view r) {
      return EqualIgnoringCase(name, std::wstring(r.begin(), r.end()));
    });
    if (!drop) kept.emplace_back(variable);
  }
  FreeEnvironmentStringsW(block);
  return kept;
}

ChildResult RunProgram(const Program& program, std::span<const std::string_view> arguments,
                       const NativeString& working_directory, ErrorOutput error_output) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return result;
  UniqueHandle reader(read_end);
  UniqueHandle writer(write_end);
  // Only the child's ends are inherited; this process keeps the read end.
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

  UniqueHandle null_device = InheritableNull();
  UniqueHandle error_copy;
  if (error_output == ErrorOutput::kInherit) {
    error_copy = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device.get();
  startup.hStdOutput = writer.get();
  startup.hStdError = error_copy.valid() ? error_copy.get() : null_device.get();

  CommandLine command = CommandLineFor(program.path, arguments);
  std::wstring environment = EnvironmentBlock(program.environment);
  PROCESS_INFORMATION started{};
  const BOOL created = CreateProcessW(command.application.c_str(), command.line.data(), nullptr,
                                      nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                      working_directory.c_str(), &startup, &started);
  // The child holds its own copies now; the pipe ends only at its exit.
  writer.Reset();
  null_device.Reset();
  error_copy.Reset();
  if (!created) return result;
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  result.first_line = ReadFirstLineToEnd(reader.get());
  result.status = WaitForSuccess(process.get()) ? ChildResult::Status::kSucceeded
                                                : ChildResult::Status::kFailed;
  return result;
}

}  // namespace verstamp
