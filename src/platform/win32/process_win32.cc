#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/extended_path.h"
#include "platform/first_line.h"
#include "platform/process.h"
#include "platform/win32/cleanup_win32.h"
#include "platform/win32/environment_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/job_win32.h"
#include "platform/win32/system_error_win32.h"
#include "platform/win32/wide_win32.h"
#include "util/utf8.h"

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

// What CreateProcessW is given: each argument decoded from UTF-8 and quoted
// as the program's C runtime reads its command line back.
struct CommandLine {
  std::wstring application;
  std::wstring line;
};

CommandLine CommandLineFor(const NativeString& program,
                           std::span<const std::string_view> arguments) {
  std::wstring quoted = L"\"" + program + L"\"";
  for (const std::string_view argument : arguments) {
    quoted.push_back(L' ');
    quoted.append(QuotedArgument<wchar_t>(WideFromText(DecodeUtf8(argument))));
  }
  if (!IsBatchFile(program)) return CommandLine{program, quoted};
  // A batch file runs in the command interpreter, named by its full path:
  // /d skips the interpreter's AutoRun commands, /s /c takes the rest as it
  // stands between the outer quotes.
  return CommandLine{CommandInterpreter(), L"cmd.exe /d /s /c \"" + quoted + L"\""};
}

std::wstring EnvironmentBlock(const std::vector<NativeString>& environment,
                              const std::vector<NativeString>& extra) {
  std::wstring block;
  for (const std::vector<NativeString>* part : {&environment, &extra}) {
    for (const NativeString& variable : *part) {
      block.append(variable);
      block.push_back(L'\0');
    }
  }
  block.push_back(L'\0');
  if (environment.empty() && extra.empty()) block.push_back(L'\0');
  return block;
}

UniqueHandle InheritableNull() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr));
}

// A pipe whose end in this process is read without blocking (overlapped), so
// that one wait covers both pipes, the child's exit and the time limit. An
// anonymous pipe cannot be read so; a named one with a name of its own can.
struct OutputPipe {
  UniqueHandle ours;
  UniqueHandle childs;  // inheritable; closed once the child has its copy
};

Result<OutputPipe> MakeOutputPipe() {
  static LONG counter = 0;
  const std::wstring name = L"\\\\.\\pipe\\verstamp-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(InterlockedIncrement(&counter));
  OutputPipe pipe;
  pipe.ours = UniqueHandle(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0, nullptr));
  if (!pipe.ours.valid()) return FailureOf(GetLastError());
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  pipe.childs = UniqueHandle(
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
  if (!pipe.childs.valid()) return FailureOf(GetLastError());
  return pipe;
}

// Reads one pipe with overlapped calls, handing what comes to `take`.
class PipeReader {
 public:
  PipeReader(HANDLE pipe, std::function<void(std::string_view)> take)
      : pipe_(pipe), take_(std::move(take)), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    overlapped_.hEvent = event_.get();
    open_ = event_.valid();
    Issue();
  }
  ~PipeReader() {
    if (pending_) {
      CancelIoEx(pipe_, &overlapped_);
      DWORD ignored = 0;
      GetOverlappedResult(pipe_, &overlapped_, &ignored, TRUE);
    }
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  bool open() const { return open_; }
  HANDLE event() const { return event_.get(); }

  // After the event fired: takes what was read and asks for more.
  void Completed() {
    DWORD count = 0;
    pending_ = false;
    if (!GetOverlappedResult(pipe_, &overlapped_, &count, FALSE) || count == 0) {
      open_ = false;
      return;
    }
    take_(std::string_view(buffer_, count));
    Issue();
  }

  // What has arrived without waiting for more; used once the child exited.
  void Drain() {
    while (open_ && pending_) {
      DWORD count = 0;
      if (!GetOverlappedResult(pipe_, &overlapped_, &count, FALSE)) return;  // still pending
      pending_ = false;
      if (count == 0) {
        open_ = false;
        return;
      }
      take_(std::string_view(buffer_, count));
      Issue();
    }
  }

 private:
  void Issue() {
    while (open_) {
      ResetEvent(event_.get());
      DWORD count = 0;
      if (ReadFile(pipe_, buffer_, sizeof buffer_, &count, &overlapped_)) {
        // Done at once: the event is set too, so take it here and go on.
        if (count == 0) {
          open_ = false;
          return;
        }
        take_(std::string_view(buffer_, count));
        continue;
      }
      if (GetLastError() == ERROR_IO_PENDING) {
        pending_ = true;
        return;
      }
      open_ = false;  // the child's end is closed
    }
  }

  HANDLE pipe_;
  std::function<void(std::string_view)> take_;
  UniqueHandle event_;
  OVERLAPPED overlapped_{};
  char buffer_[16384];
  bool pending_ = false;
  bool open_ = false;
};

// The attribute list of a child's start: it gives the child exactly these
// inheritable handles (other threads' pipe ends, inheritable at the same
// moment, stay out of it, so that no child holds a pipe meant for another),
// and creates it in its job, so that there is no moment in which a started
// child belongs to no job and would outlive this process if it ended then.
// Windows before 10 has no job list: there the child is started suspended
// and put into the job before it runs (AdmitToJob), which leaves a child
// outside any job only while this process is between those two calls.
class StartAttributes {
 public:
  StartAttributes(std::vector<HANDLE> handles, HANDLE job)
      : handles_(std::move(handles)), job_(job) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ready_ = InitializeProcThreadAttributeList(list_, 2, 0, &size) &&
             UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr);
    if (ready_) {
      UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job_, sizeof job_,
                                nullptr, nullptr);
    }
  }
  ~StartAttributes() {
    if (ready_) DeleteProcThreadAttributeList(list_);
  }
  StartAttributes(const StartAttributes&) = delete;
  StartAttributes& operator=(const StartAttributes&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return ready_ ? list_ : nullptr; }

 private:
  std::vector<HANDLE> handles_;
  HANDLE job_;  // the attribute points here until the child is created
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ready_ = false;
};

}  // namespace

std::optional<NativeString> FindOnSearchPath(std::string_view name) {
  std::wstring extensions = EnvironmentVariable(L"PATHEXT");
  if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD";
  const std::wstring wide_name(name.begin(), name.end());
  // The command interpreter would look in the current directory first; that
  // is the repository being stamped, so only absolute entries count.
  for (std::wstring directory : Split(EnvironmentVariable(L"PATH"), kPathListSeparator)) {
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

bool RunsInCommandInterpreter(const NativeString& program) { return IsBatchFile(program); }

std::string ArgumentFromNative(const NativeString& text) { return EncodeUtf8(TextFromWide(text)); }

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

ChildResult RunProgram(const Program& program, const ChildRequest& request) {
  ChildResult result;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(request.time_limit.count());
  const bool capture_errors = request.error_output == ErrorOutput::kCapture;
  // Never marked exhausted, as no other step of a start on Windows is.
  Result<OutputPipe> output = MakeOutputPipe();
  if (!output) return result;
  // Without capture there is no error pipe: both of its ends stay closed.
  Result<OutputPipe> errors = capture_errors ? MakeOutputPipe() : OutputPipe{};
  if (!errors) return result;
  UniqueHandle null_device = InheritableNull();
  if (!null_device.valid()) return result;

  UniqueHandle job = NewJob();
  if (!job.valid()) return result;
  std::vector<HANDLE> inherited = {null_device.get(), output->childs.get()};
  if (capture_errors) inherited.push_back(errors->childs.get());
  const StartAttributes attributes(inherited, job.get());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_device.get();
  startup.StartupInfo.hStdOutput = output->childs.get();
  startup.StartupInfo.hStdError = capture_errors ? errors->childs.get() : null_device.get();
  startup.lpAttributeList = attributes.list();

  CommandLine command = CommandLineFor(program.path, request.arguments);
  std::wstring environment = EnvironmentBlock(program.environment, request.extra_environment);
  // A child takes its working directory as a plain path of fewer than
  // MAX_PATH characters (Windows keeps a process's current directory so),
  // and a plain path would name another directory than one whose name ends
  // in "." or " " ("lib." would be "lib"): git is not run where it cannot
  // be given the repository, rather than run in the wrong place.
  const std::wstring& extended = request.working_directory->system_path();
  if (!PlainPathNamesTheSame(extended)) return result;
  const std::wstring working_directory = PlainPath(extended);
  if (working_directory.size() >= MAX_PATH - 1) return result;
  PROCESS_INFORMATION started{};
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                      (startup.lpAttributeList != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
  BOOL created = FALSE;
  bool admitted = false;
  {
    const CleanupStep step;
    created = CreateProcessW(command.application.c_str(), command.line.data(), nullptr, nullptr,
                             TRUE, flags, environment.data(), working_directory.c_str(),
                             &startup.StartupInfo, &started);
    // Suspended until it is in the job (where the job list put it there
    // already, AdmitToJob only checks), so that nothing it starts escapes
    // it, and in the job before an interrupt can end the run.
    admitted = created && AdmitToJob(job.get(), started.hProcess);
    if (admitted) RegisterJob(job.get());
  }
  // The child holds its own copies now; the pipes end only at its exit.
  output->childs.Reset();
  errors->childs.Reset();
  null_device.Reset();
  if (!created) return result;
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  if (!admitted) return result;
  ResumeThread(thread.get());

  FirstLineReader first_line;
  std::string error_text;
  PipeReader output_reader(output->ours.get(),
                           [&](std::string_view chunk) { first_line.Take(chunk); });
  std::optional<PipeReader> error_reader;
  if (capture_errors) {
    error_reader.emplace(errors->ours.get(),
                         [&](std::string_view chunk) { KeepErrorOutput(error_text, chunk); });
  }
  bool exited = false;
  for (;;) {
    HANDLE waits[3];
    DWORD count = 0;
    waits[count++] = process.get();
    PipeReader* readers[3] = {nullptr, nullptr, nullptr};
    if (output_reader.open()) {
      readers[count] = &output_reader;
      waits[count++] = output_reader.event();
    }
    if (error_reader && error_reader->open()) {
      readers[count] = &*error_reader;
      waits[count++] = error_reader->event();
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    const DWORD signaled =
        WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(deadline - now));
    if (signaled == WAIT_OBJECT_0) {
      // What the pipes hold now was written before the exit; a process the
      // child left behind may keep them open, so nothing more is awaited.
      output_reader.Drain();
      if (error_reader) error_reader->Drain();
      exited = true;
      break;
    }
    if (signaled > WAIT_OBJECT_0 && signaled < WAIT_OBJECT_0 + count) {
      readers[signaled - WAIT_OBJECT_0]->Completed();
      continue;
    }
    if (signaled != WAIT_TIMEOUT) break;
  }
  {
    const CleanupStep step;
    // The child and every process it started.
    if (!exited) TerminateJobObject(job.get(), 1);
    ForgetJob(job.get());
  }
  if (!exited) WaitForSingleObject(process.get(), INFINITE);
  result.first_line = first_line.Release();
  result.error_output = std::move(error_text);
  DWORD exit_code = 1;
  if (!exited) {
    result.status = ChildResult::Status::kTimedOut;
  } else if (GetExitCodeProcess(process.get(), &exit_code) && exit_code == 0) {
    result.status = ChildResult::Status::kSucceeded;
  } else {
    result.status = ChildResult::Status::kFailed;
  }
  return result;
}

}  // namespace verstamp
