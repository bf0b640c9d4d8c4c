// The Windows runner: CreateProcessW with the arguments quoted into one
// command line (windows_command_line), the program's path as the
// application name unless it is to be searched for.
//
// A run reads its captured streams through named pipes opened for
// overlapped reads, so one thread waits on both streams and the time limit
// together. A group's program is created suspended and only resumed once
// it is in its kill-on-close job, so nothing it starts can get away before
// the job holds it. A program inherits only the handles meant for it (an
// explicit handle list).
#include "sdk/win32/windows_prelude.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/src/base/win32/wide.h"
#include "core/src/base/win32/windows_error.h"
#include "core/src/platform/command_line.h"
#include "core/src/platform/process_runner.h"

namespace kiv::core {

namespace {

StartFailure failure(DWORD code, StartFailure::Stage stage = StartFailure::Stage::kStart) {
  return StartFailure{stage, static_cast<int>(code), windows_error_text(code)};
}

StartFailure last_failure(StartFailure::Stage stage = StartFailure::Stage::kStart) {
  return failure(::GetLastError(), stage);
}

// Owns one handle; closed when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  OwnedHandle(OwnedHandle&& other) noexcept : h_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~OwnedHandle() { reset(); }
  HANDLE get() const { return h_; }
  HANDLE* out() {
    reset();
    return &h_;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr) ::CloseHandle(h_);
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

// What CreateProcessW is given for one start.
struct Command {
  std::wstring application;  // empty: the system searches for the program
  std::wstring line;         // CreateProcessW may write into it
  std::wstring environment;  // a block of its own, or empty for this process's
  DWORD flags = 0;
};

// The given entries, then each of this process's whose name they do not
// give (names match without regard to case, as Windows' do).
std::wstring environment_block(const std::vector<std::string>& entries) {
  if (entries.empty()) return {};
  // A name may begin with '=' ("=C:"): its end is the first '=' after that.
  const auto name_of = [](std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); };
  std::vector<std::wstring> block;
  const auto given = [&](std::wstring_view name) {
    return std::any_of(block.begin(), block.end(), [&](const std::wstring& entry) {
      const std::wstring_view other = name_of(entry);
      return ::CompareStringOrdinal(other.data(), static_cast<int>(other.size()), name.data(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
  };
  for (const std::string& entry : entries) {
    std::wstring text = wide(entry);
    if (!given(name_of(text))) block.push_back(std::move(text));
  }
  wchar_t* own = ::GetEnvironmentStringsW();
  for (const wchar_t* p = own; p != nullptr && *p != L'\0'; p += std::wcslen(p) + 1) {
    const std::wstring_view entry(p);
    if (!given(name_of(entry))) block.emplace_back(entry);
  }
  if (own != nullptr) ::FreeEnvironmentStringsW(own);
  std::wstring out;
  for (const std::wstring& entry : block) {
    out += entry;
    out += L'\0';
  }
  out += L'\0';
  return out;
}

Command command_of(const ProcessStart& start, DWORD flags) {
  Command command;
  if (!start.search_path) command.application = start.program.wstring();
  command.line = wide(windows_command_line(from_wide(start.program.wstring()), start.args));
  command.environment = environment_block(start.environment);
  command.flags = flags | (command.environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT);
  return command;
}

// Only `handles` are inherited: each made inheritable, and named in the
// attribute list of an extended start.
class InheritedHandles {
 public:
  InheritedHandles() = default;
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  ~InheritedHandles() {
    if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
  }
  // False (GetLastError tells why) when the list cannot be made.
  bool set(std::span<const HANDLE> handles) {
    handles_.assign(handles.begin(), handles.end());
    for (HANDLE h : handles_) ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    memory_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
    list_ = list;
    return ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr) != FALSE;
  }
  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  std::vector<HANDLE> handles_;  // the list points into it
  std::vector<char> memory_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// CreateProcessW with the standard handles given (a null one for none) and
// only those inherited.
bool create_process(Command& command, HANDLE input, HANDLE output, HANDLE errors, PROCESS_INFORMATION& process) {
  std::vector<HANDLE> inherited;
  for (HANDLE h : {input, output, errors}) {
    if (h != nullptr && std::find(inherited.begin(), inherited.end(), h) == inherited.end()) inherited.push_back(h);
  }
  InheritedHandles handles;
  if (!inherited.empty() && !handles.set(inherited)) return false;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = inherited.empty() ? sizeof(STARTUPINFOW) : sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = errors;
  startup.lpAttributeList = handles.list();
  const DWORD flags = command.flags | (inherited.empty() ? 0 : EXTENDED_STARTUPINFO_PRESENT);
  return ::CreateProcessW(command.application.empty() ? nullptr : command.application.c_str(), command.line.data(),
                          nullptr, nullptr, inherited.empty() ? FALSE : TRUE, flags,
                          command.environment.empty() ? nullptr : command.environment.data(), nullptr,
                          &startup.StartupInfo, &process) != FALSE;
}

// The exit code of an ended process, -1 when it cannot be read.
int exit_code_of(HANDLE process) {
  DWORD code = 0;
  return ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
}

// The read end of a pipe opened for overlapped reads, and the write end,
// for the program. An anonymous pipe reads only synchronously.
bool capture_pipe(OwnedHandle& read, OwnedHandle& write) {
  static std::atomic<unsigned long> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\kiv-run-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++serial);
  constexpr DWORD kOpen = PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
  constexpr DWORD kMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
  read.reset(::CreateNamedPipeW(name.c_str(), kOpen, kMode, 1, 4096, 4096, 0, nullptr));
  if (!read) return false;
  write.reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(write);
}

// One captured stream being read by overlapped reads.
class Capture {
 public:
  Capture(OwnedHandle pipe, std::string& into)
      : pipe_(std::move(pipe)), event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), into_(into) {
    open_ = pipe_ && event_;
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() { cancel(); }

  // Reads what has come until a read must wait or the stream has ended.
  void read_on() {
    while (open_ && !pending_) {
      overlapped_ = {};
      overlapped_.hEvent = event_.get();
      if (::ReadFile(pipe_.get(), buffer_, sizeof buffer_, nullptr, &overlapped_)) {
        finish();
      } else if (::GetLastError() == ERROR_IO_PENDING) {
        pending_ = true;
      } else {
        open_ = false;  // ERROR_BROKEN_PIPE: every writer has gone
      }
    }
  }
  // Takes in a read that has completed.
  void finish() {
    DWORD got = 0;
    if (::GetOverlappedResult(pipe_.get(), &overlapped_, &got, FALSE)) {
      into_.append(buffer_, got);
    } else {
      open_ = false;
    }
    pending_ = false;
  }
  void cancel() {
    if (pending_) {
      ::CancelIoEx(pipe_.get(), &overlapped_);
      DWORD got = 0;
      ::GetOverlappedResult(pipe_.get(), &overlapped_, &got, TRUE);
      pending_ = false;
    }
    open_ = false;
  }
  bool pending() const { return pending_; }
  HANDLE event() const { return event_.get(); }

 private:
  OwnedHandle pipe_;
  OwnedHandle event_;
  std::string& into_;
  OVERLAPPED overlapped_{};
  char buffer_[4096];
  bool open_ = false;
  bool pending_ = false;
};

// Milliseconds to `deadline` for a wait (INFINITE without one), 0 once it
// has passed.
DWORD wait_time(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  if (!deadline) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<DWORD>(std::clamp<std::int64_t>(left.count(), 0, INFINITE - 1));
}

// Reads the captures to their ends; false when the deadline came first.
bool read_captured(std::span<Capture*> captures, const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  for (;;) {
    HANDLE events[2];
    Capture* waiting[2];
    DWORD count = 0;
    for (Capture* capture : captures) {
      capture->read_on();
      if (capture->pending()) {
        events[count] = capture->event();
        waiting[count++] = capture;
      }
    }
    if (count == 0) return true;
    const DWORD waited = ::WaitForMultipleObjects(count, events, FALSE, wait_time(deadline));
    if (waited == WAIT_TIMEOUT) return false;
    if (waited >= WAIT_OBJECT_0 + count) return true;
    waiting[waited - WAIT_OBJECT_0]->finish();
  }
}

OwnedHandle open_null(DWORD access) {
  return OwnedHandle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

class Win32Group final : public ProcessGroup {
 public:
  Win32Group(OwnedHandle process, OwnedHandle thread, OwnedHandle job, OwnedHandle input, OwnedHandle output)
      : process_(std::move(process)),
        thread_(std::move(thread)),
        job_(std::move(job)),
        input_(std::move(input)),
        output_(std::move(output)) {}
  ~Win32Group() override { end(); }

  PipeRead read_output(std::span<char> buffer) override {
    for (;;) {
      {
        std::lock_guard lock(reader_mutex_);
        if (cancelled_) return {PipeRead::Kind::kEnd, 0};
        if (!reader_thread_) {
          ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), reader_thread_.out(),
                            0, FALSE, DUPLICATE_SAME_ACCESS);
        }
      }
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
      if (!::ReadFile(output_.get(), buffer.data(), want, &got, nullptr)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_BROKEN_PIPE || err == ERROR_OPERATION_ABORTED) return {PipeRead::Kind::kEnd, 0};
        return {PipeRead::Kind::kFailed, 0};
      }
      if (got > 0) return {PipeRead::Kind::kData, got};
      // A zero-byte write of the program; the end of the output is a broken pipe.
    }
  }

  // A read that starts between the check and the call is not reached; the
  // owner ends the job first, which closes every writer of the pipe anyway.
  void cancel_read() override {
    std::lock_guard lock(reader_mutex_);
    cancelled_ = true;
    if (reader_thread_) ::CancelSynchronousIo(reader_thread_.get());
  }

  bool write_input(std::string_view bytes) override {
    if (!input_) return false;
    while (!bytes.empty()) {
      DWORD wrote = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      if (!::WriteFile(input_.get(), bytes.data(), want, &wrote, nullptr)) return false;
      bytes.remove_prefix(wrote);
    }
    return true;
  }

  void close_input() override { input_.reset(); }

  std::variant<int, std::string> wait() override {
    if (!process_) return exit_code_;
    if (::WaitForSingleObject(process_.get(), INFINITE) != WAIT_OBJECT_0) return windows_error_text(::GetLastError());
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.get(), &code)) return windows_error_text(::GetLastError());
    exit_code_ = static_cast<int>(code);
    return exit_code_;
  }

  bool has_exited() override { return !process_ || ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

  void end() override {
    // Closing the job's only handle ends the program and all it started.
    job_.reset();
    if (process_) {
      ::TerminateProcess(process_.get(), 1);
      ::WaitForSingleObject(process_.get(), INFINITE);
      DWORD code = 0;
      if (::GetExitCodeProcess(process_.get(), &code)) exit_code_ = static_cast<int>(code);
      process_.reset();
      thread_.reset();
    }
    close_input();
  }

 private:
  OwnedHandle process_;
  OwnedHandle thread_;
  OwnedHandle job_;
  OwnedHandle input_;
  OwnedHandle output_;
  int exit_code_ = 0;
  std::mutex reader_mutex_;
  OwnedHandle reader_thread_;  // the thread blocked in ReadFile, for cancelling
  bool cancelled_ = false;
};

// Ends a program that could not be put in its job.
void abandon(PROCESS_INFORMATION& process) {
  ::TerminateProcess(process.hProcess, 1);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

class Win32ProcessRunner final : public ProcessRunner {
 public:
  Started<ProcessId> start_detached(const ProcessStart& start, ExitWatch on_exit) override {
    Command command = command_of(start, start.hidden ? CREATE_NO_WINDOW : 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(command.application.empty() ? nullptr : command.application.c_str(), command.line.data(),
                          nullptr, nullptr, FALSE, command.flags,
                          command.environment.empty() ? nullptr : command.environment.data(), nullptr, &startup,
                          &process)) {
      return last_failure();
    }
    ::CloseHandle(process.hThread);
    const ProcessId id = process.dwProcessId;
    if (!on_exit) {
      ::CloseHandle(process.hProcess);
      return id;
    }
    std::thread([handle = process.hProcess, on_exit = std::move(on_exit)] {
      ::WaitForSingleObject(handle, INFINITE);
      const int code = exit_code_of(handle);
      ::CloseHandle(handle);
      on_exit(code);
    }).detach();
    return id;
  }

  Started<ProcessRun> run(const ProcessStart& start, const RunOptions& options) override {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (options.time_limit) deadline = std::chrono::steady_clock::now() + *options.time_limit;
    ProcessRun result;
    OwnedHandle reads[2];
    OwnedHandle writes[2];
    const bool captured[2] = {options.capture_output, options.capture_errors};
    for (int i = 0; i < 2; ++i) {
      if (captured[i] && !capture_pipe(reads[i], writes[i])) return last_failure();
    }
    Command command = command_of(start, CREATE_NO_WINDOW);
    PROCESS_INFORMATION info{};
    const bool created = create_process(command, nullptr, writes[0].get(), writes[1].get(), info);
    const DWORD create_error = ::GetLastError();
    // The program holds its own copies now: the pipes end when it does.
    writes[0].reset();
    writes[1].reset();
    if (!created) return failure(create_error);
    OwnedHandle process(info.hProcess);
    OwnedHandle thread(info.hThread);

    Capture output(std::move(reads[0]), result.output);
    Capture errors(std::move(reads[1]), result.errors);
    Capture* captures[2] = {&output, &errors};
    if (!read_captured(captures, deadline)) result.timed_out = true;
    output.cancel();
    errors.cancel();
    if (!result.timed_out && ::WaitForSingleObject(process.get(), wait_time(deadline)) == WAIT_TIMEOUT) {
      result.timed_out = true;
    }
    if (result.timed_out) {
      ::TerminateProcess(process.get(), 1);
      ::WaitForSingleObject(process.get(), INFINITE);
    }
    result.exit_status = exit_code_of(process.get());
    return result;
  }

  Started<std::unique_ptr<ProcessGroup>> start_group(const ProcessStart& start, GroupInput input) override {
    OwnedHandle in_read, in_write, out_read, out_write;
    if (input == GroupInput::kPipe) {
      if (!::CreatePipe(in_read.out(), in_write.out(), nullptr, 0)) return last_failure();
    } else {
      in_read = open_null(GENERIC_READ);
      if (!in_read) return last_failure();
    }
    if (!::CreatePipe(out_read.out(), out_write.out(), nullptr, 0)) return last_failure();
    OwnedHandle errors = open_null(GENERIC_WRITE);
    if (!errors) return last_failure();

    Command command = command_of(start, CREATE_NO_WINDOW | CREATE_SUSPENDED);
    PROCESS_INFORMATION process{};
    if (!create_process(command, in_read.get(), out_write.get(), errors.get(), process)) return last_failure();
    in_read.reset();
    out_write.reset();
    errors.reset();

    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job ||
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !::AssignProcessToJobObject(job.get(), process.hProcess)) {
      const StartFailure isolate = last_failure(StartFailure::Stage::kIsolate);
      job.reset();
      abandon(process);
      return isolate;
    }
    if (::ResumeThread(process.hThread) == static_cast<DWORD>(-1)) {
      const StartFailure resume = last_failure();
      job.reset();
      abandon(process);
      return resume;
    }
    return std::unique_ptr<ProcessGroup>(std::make_unique<Win32Group>(OwnedHandle(process.hProcess),
                                                                      OwnedHandle(process.hThread), std::move(job),
                                                                      std::move(in_write), std::move(out_read)));
  }
};

}  // namespace

std::unique_ptr<ProcessRunner> system_process_runner() { return std::make_unique<Win32ProcessRunner>(); }

}  // namespace kiv::core
