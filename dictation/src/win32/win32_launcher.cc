// The Windows launcher: CreateProcessW with its standard handles, no console
// window, and a job object that kills the worker and everything it starts
// when its only handle is closed.
//
// The worker is created suspended and only resumed once it is in the job,
// so nothing it starts can get away before the job holds it. Only the three
// handles meant for the worker are inherited (an explicit handle list), and
// they are made inheritable just for the CreateProcessW call.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/src/base/win32/wide.h"
#include "core/src/platform/command_line.h"
#include "dictation/src/launcher.h"

namespace kiv::dictation {

namespace {

// The system's message for `code`, then " (os error N)".
std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
  // argument, hence the cast; LocalFree gives it back. IGNORE_INSERTS leaves placeholders such as
  // %1 alone, as there are no arguments to fill them.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text;
  if (n > 0 && buffer != nullptr) {
    text = core::from_wide(std::wstring_view(buffer, n));
  }
  if (buffer != nullptr) ::LocalFree(buffer);
  // System messages end in a line break, which would split the text from its suffix. In English,
  // code 2 becomes "The system cannot find the file specified. (os error 2)". With no message
  // found, the suffix stands alone.
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(code) + ")";
}

// Call it before any other system call, cleanup included, since those can replace the last error.
std::string last_error_text() { return error_text(::GetLastError()); }

// Owns one handle; closed when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null. Both become null
  // here, so there is one empty state to test.
  explicit OwnedHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  OwnedHandle(OwnedHandle&& other) noexcept : h_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    // Assigning a handle to itself keeps it: release() empties the member first, so reset() closes
    // nothing and stores the value back.
    reset(other.release());
    return *this;
  }
  ~OwnedHandle() { reset(); }
  HANDLE get() const { return h_; }
  // For calls that return a handle through a pointer; what was held is closed first so that it is
  // not lost when overwritten.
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

// One thread reads while another may cancel or end. The mutex covers just the reader's handle and
// the cancelled flag, so the owner must have joined the reader before destroying this object,
// which closes the output being read.
class Win32Child final : public ChildProcess {
 public:
  Win32Child(OwnedHandle process, OwnedHandle thread, OwnedHandle job, OwnedHandle input,
             OwnedHandle output)
      : process_(std::move(process)),
        thread_(std::move(thread)),
        job_(std::move(job)),
        input_(std::move(input)),
        output_(std::move(output)) {}
  ~Win32Child() override { end(); }

  ReadChunk read(std::span<char> buffer) override {
    for (;;) {
      {
        std::lock_guard lock(reader_mutex_);
        if (cancelled_) return {ReadChunk::Kind::kEnd, 0};
        // GetCurrentThread gives a pseudo handle that means whichever thread uses it, so
        // cancel_read needs a real duplicate. It is made at the first read and kept, so later
        // reads must come from the same thread to be cancellable.
        if (!reader_thread_) {
          ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                            reader_thread_.out(), 0, FALSE, DUPLICATE_SAME_ACCESS);
        }
      }
      // The lock is not held from here on: a blocked ReadFile would otherwise keep cancel_read
      // waiting for the very read it should wake.
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
      if (!::ReadFile(output_.get(), buffer.data(), want, &got, nullptr)) {
        const DWORD err = ::GetLastError();
        // A broken pipe means that the writers are gone, the normal end. An aborted operation is
        // what CancelSynchronousIo leaves behind.
        if (err == ERROR_BROKEN_PIPE || err == ERROR_OPERATION_ABORTED) return {ReadChunk::Kind::kEnd, 0};
        return {ReadChunk::Kind::kFailed, 0};
      }
      if (got > 0) return {ReadChunk::Kind::kData, got};
      // A zero-byte write of the worker; the end of the output is a broken pipe.
    }
  }

  // A read that starts between the check and the call is not reached; the
  // owner ends the job first, which closes every writer of the pipe anyway.
  void cancel_read() override {
    std::lock_guard lock(reader_mutex_);
    // Set first and kept set: the system call reaches just a read in progress, while the flag
    // makes later reads return the end.
    cancelled_ = true;
    if (reader_thread_) ::CancelSynchronousIo(reader_thread_.get());
  }

  bool write_input(std::string_view bytes) override {
    // Empty when the worker was launched without an input pipe, or after close_input() or end().
    if (!input_) return false;
    while (!bytes.empty()) {
      DWORD wrote = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      if (!::WriteFile(input_.get(), bytes.data(), want, &wrote, nullptr)) return false;
      bytes.remove_prefix(wrote);
    }
    return true;
  }

  // This is the sole write end, as the worker did not inherit it, so closing it gives the worker
  // the end of its input.
  void close_input() override { input_.reset(); }

  std::variant<int, std::string> wait() override {
    // After end() the process handle is gone and the code saved there is the answer.
    if (!process_) return exit_code_;
    if (::WaitForSingleObject(process_.get(), INFINITE) != WAIT_OBJECT_0) return last_error_text();
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.get(), &code)) return last_error_text();
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    exit_code_ = static_cast<int>(code);
    return exit_code_;
  }

  void end() override {
    // Closing the job's only handle ends the worker and all it started.
    job_.reset();
    // Ending the job does not wait, so the worker is also terminated and waited for by its own
    // handle. One that had already exited keeps its exit code. A second call finds no process and
    // skips this.
    if (process_) {
      ::TerminateProcess(process_.get(), 1);
      ::WaitForSingleObject(process_.get(), INFINITE);
      DWORD code = 0;
      // Read before the handle is closed, so that wait() can still answer.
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

OwnedHandle open_null(DWORD access) {
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  return OwnedHandle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Ends a worker that could not be put in its job.
void abandon(PROCESS_INFORMATION& pi) {
  ::TerminateProcess(pi.hProcess, 1);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

// Until CreateProcessW succeeds, a failure can simply return, since the owners close what was
// opened. After it, the raw handles in pi must go either to abandon() or to the Win32Child.
class Win32Launcher final : public WorkerLauncher {
 public:
  Launched launch(const LaunchSpec& spec) override {
    const auto failure = [](LaunchFailure::Stage stage, std::string text) {
      return LaunchFailure{stage, std::move(text)};
    };
    // The path is taken as UTF-8, because string() on Windows would convert to the ANSI code page
    // and could lose characters.
    const std::u8string program8 = spec.program.u8string();
    const std::string program(program8.begin(), program8.end());
    std::wstring command_line = core::wide(core::windows_command_line(program, spec.args));

    OwnedHandle in_read, in_write, out_read, out_write;
    if (spec.input == InputMode::kPipe) {
      // Null attributes make both ends non-inheritable; the worker's end is switched on below and
      // ours stays private.
      if (!::CreatePipe(in_read.out(), in_write.out(), nullptr, 0)) {
        return failure(LaunchFailure::Stage::kStart, last_error_text());
      }
    } else {
      in_read = open_null(GENERIC_READ);
      if (!in_read) return failure(LaunchFailure::Stage::kStart, last_error_text());
    }
    if (!::CreatePipe(out_read.out(), out_write.out(), nullptr, 0)) {
      return failure(LaunchFailure::Stage::kStart, last_error_text());
    }
    OwnedHandle errors = open_null(GENERIC_WRITE);
    if (!errors) return failure(LaunchFailure::Stage::kStart, last_error_text());

    // The attribute list keeps a pointer to this array rather than a copy, so it must live until
    // the list is deleted.
    HANDLE inherited[3] = {in_read.get(), out_write.get(), errors.get()};
    for (HANDLE h : inherited) ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    // The first call is expected to fail: with no list given it just reports the bytes needed for
    // one attribute.
    SIZE_T list_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<char> list_memory(list_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size)) {
      return failure(LaunchFailure::Stage::kStart, last_error_text());
    }
    // Declared after list_memory, so the list is deleted before the memory it lies in is freed.
    struct ListGuard {
      LPPROC_THREAD_ATTRIBUTE_LIST list;
      ~ListGuard() { ::DeleteProcThreadAttributeList(list); }
    } list_guard{list};
    if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                     sizeof inherited, nullptr, nullptr)) {
      return failure(LaunchFailure::Stage::kStart, last_error_text());
    }

    STARTUPINFOEXW si{};
    // The size of the extended structure, matching EXTENDED_STARTUPINFO_PRESENT; without that flag
    // the attribute list would be ignored.
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = in_read.get();
    si.StartupInfo.hStdOutput = out_write.get();
    si.StartupInfo.hStdError = errors.get();
    si.lpAttributeList = list;
    PROCESS_INFORMATION pi{};
    const std::wstring program_w = spec.program.wstring();
    // CreateProcessW may write into the command line, so it gets a mutable buffer. The program is
    // named separately, so it is not guessed from the command line.
    if (!::CreateProcessW(program_w.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                          nullptr, nullptr, &si.StartupInfo, &pi)) {
      return failure(LaunchFailure::Stage::kStart, last_error_text());
    }
    // The worker holds its own copies now.
    in_read.reset();
    // If this copy stayed open, the pipe would keep a writer and read() would not see its end when
    // the worker exits.
    out_write.reset();
    errors.reset();

    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // The steps stop at the first failure, so the last error belongs to that step.
    if (!job ||
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits) ||
        !::AssignProcessToJobObject(job.get(), pi.hProcess)) {
      // Taken before the cleanup, whose system calls could replace the error.
      const std::string text = last_error_text();
      job.reset();
      abandon(pi);
      return failure(LaunchFailure::Stage::kIsolate, text);
    }
    // Success returns the previous suspend count, 1 here; the largest DWORD marks failure. Until
    // this call the worker has run none of its own code.
    if (::ResumeThread(pi.hThread) == static_cast<DWORD>(-1)) {
      const std::string text = last_error_text();
      job.reset();
      abandon(pi);
      return failure(LaunchFailure::Stage::kStart, text);
    }
    return std::make_unique<Win32Child>(OwnedHandle(pi.hProcess), OwnedHandle(pi.hThread),
                                        std::move(job), std::move(in_write), std::move(out_read));
  }
};

}  // namespace

std::unique_ptr<WorkerLauncher> make_system_launcher() { return std::make_unique<Win32Launcher>(); }

}  // namespace kiv::dictation
