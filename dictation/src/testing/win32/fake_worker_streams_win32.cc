// The fake worker's streams on Windows: ReadFile and WriteFile on the
// standard handles, a timed read by peeking at the input pipe, and the
// holder this program started again with the output handle inherited (a
// process a job's member starts is in the job too).
#include "sdk/win32/windows_prelude.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "dictation/src/testing/fake_worker_streams.h"

namespace kiv::dictation::testing {

void prepare_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void write_stream(Stream stream, std::string_view bytes) {
  HANDLE out = ::GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  while (!bytes.empty()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    if (!::WriteFile(out, bytes.data(), want, &wrote, nullptr)) return;
    bytes.remove_prefix(wrote);
  }
}

InputRead read_input_byte(char& byte, long limit_ms) {
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  if (limit_ms >= 0) {
    // An anonymous pipe has no timed read: peek until a byte has come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      DWORD available = 0;
      if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE) return InputRead::kEnd;
        break;  // no pipe (NUL): a plain read tells
      }
      if (available > 0) break;
      if (std::chrono::steady_clock::now() >= deadline) return InputRead::kTimeout;
      ::Sleep(1);
    }
  }
  DWORD got = 0;
  if (!::ReadFile(in, &byte, 1, &got, nullptr) || got != 1) return InputRead::kEnd;
  return InputRead::kByte;
}

std::optional<long> start_output_holder() {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
  if (length == 0 || length >= std::size(self)) return std::nullopt;
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  std::wstring line = L"\"" + std::wstring(self, length) + L"\" " +
                      std::wstring(kHoldOutputArgument.begin(), kHoldOutputArgument.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
    return std::nullopt;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
}

void hold_output() {
  for (;;) ::Sleep(INFINITE);
}

}  // namespace kiv::dictation::testing
