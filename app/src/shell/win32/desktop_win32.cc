#include "sdk/win32/windows_prelude.h"

#include <objbase.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "app/src/shell/desktop.h"
#include "core/src/base/win32/wide.h"

namespace kiv::app {

namespace fs = std::filesystem;

core::Result<fs::path> running_program() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return core::Error::io("Couldn't find the running program (os error " + std::to_string(GetLastError()) + ")");
    }
    if (length < buffer.size()) return fs::path(buffer.substr(0, length));
    // Paths are at most 32,767 characters long.
    if (buffer.size() >= 32768) return core::Error::io("Couldn't find the running program: its path is too long");
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<fs::path> executable_folder() {
  const core::Result<fs::path> exe = running_program();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  return exe->parent_path();
}

std::optional<fs::path> downloads_folder(const core::EnvLookup&) {
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path);
  std::optional<fs::path> out;
  if (SUCCEEDED(hr) && path != nullptr) out = fs::path(path);
  CoTaskMemFree(path);
  return out;
}

core::Status open_with_default_handler(std::string_view address) {
  // The handler may be a shell extension, which wants COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wide = core::wide(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Finished before the call returns, and no message box of the system's:
  // the failure is told as the caller's text.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool opened = ShellExecuteExW(&info) != FALSE;
  if (SUCCEEDED(com)) CoUninitialize();
  if (!opened) return core::Error::io(std::string(kCouldNotOpen));
  return {};
}

}  // namespace kiv::app
