// The per-user runtime folder on Windows: "Kiv" in the user's temporary
// folder (TMP, else TEMP, else LOCALAPPDATA's Temp). The temporary folder
// may be one that other users share (TEMP=C:\Temp), so the folder itself
// is what keeps them out: made with a protected access list that lets the
// current user alone in, or, when it exists, a real folder (not a link)
// that this user owns, whose list is then set so again.
#include "sdk/win32/windows_prelude.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>

#include "app/src/shell/runtime_folder.h"
#include "core/src/base/file_io.h"
#include "core/src/base/win32/windows_error.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

core::Error folder_error(const fs::path& folder, std::string_view why) {
  return core::Error::io("The runtime folder " + core::path_to_utf8(folder) + " can't be used: " +
                         std::string(why));
}

struct LocalDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};

// This process's user as a SID string ("S-1-5-21-…"), or none.
std::optional<std::wstring> user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return std::nullopt;
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return std::nullopt;
  std::wstring out(text);
  LocalFree(text);
  return out;
}

// A descriptor of this user as owner, whose protected list lets this user
// alone in (what is made inside inherits that; nothing comes down from the
// parent), or none when it cannot be made.
std::unique_ptr<void, LocalDeleter> this_user_only(const std::wstring& sid) {
  const std::wstring sddl = L"O:" + sid + L"D:P(A;OICI;FA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return nullptr;
  }
  return std::unique_ptr<void, LocalDeleter>(descriptor);
}

}  // namespace

core::Status private_folder(const fs::path& folder) {
  const std::optional<std::wstring> sid = user_sid();
  if (!sid) return folder_error(folder, "this user's identity can't be read");
  const std::unique_ptr<void, LocalDeleter> owned = this_user_only(*sid);
  if (!owned) return folder_error(folder, core::windows_error_text(GetLastError()));
  PSECURITY_DESCRIPTOR descriptor = owned.get();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const std::wstring path = folder.wstring();
  if (CreateDirectoryW(path.c_str(), &attributes)) return {};
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return folder_error(folder, core::windows_error_text(error));

  const DWORD kind = GetFileAttributesW(path.c_str());
  if (kind == INVALID_FILE_ATTRIBUTES) return folder_error(folder, core::windows_error_text(GetLastError()));
  if ((kind & FILE_ATTRIBUTE_DIRECTORY) == 0 || (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return folder_error(folder, "it is not a folder");
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR found = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                            nullptr, &found) != ERROR_SUCCESS) {
    return folder_error(folder, "its owner can't be read");
  }
  const std::unique_ptr<void, LocalDeleter> owned_found(found);
  LPWSTR owner_text = nullptr;
  const bool mine = ConvertSidToStringSidW(owner, &owner_text) && *sid == owner_text;
  if (owner_text != nullptr) LocalFree(owner_text);
  if (!mine) return folder_error(folder, "it belongs to another user");

  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  const DWORD set = SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, dacl, nullptr);
  if (set != ERROR_SUCCESS) return folder_error(folder, core::windows_error_text(set));
  return {};
}

core::Result<fs::path> write_private_file(const fs::path& folder, const std::string& name, std::string_view text) {
  const fs::path path = folder / core::path_from_utf8(name);
  const std::wstring wide_path = path.wstring();
  const auto failed = [&path](DWORD error) {
    return core::Error::io(core::path_to_utf8(path) + ": " + core::windows_error_text(error));
  };
  const std::optional<std::wstring> sid = user_sid();
  std::unique_ptr<void, LocalDeleter> descriptor = sid ? this_user_only(*sid) : nullptr;
  if (!descriptor) return failed(GetLastError());
  DeleteFileW(wide_path.c_str());
  // A new file only, never opened through a link, with this user's access
  // alone of its own (the folder's inherited list says the same; a
  // platform that does not carry inheritance still gets it).
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  HANDLE file = CreateFileW(wide_path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed(GetLastError());
  DWORD written = 0;
  const bool wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!wrote) return failed(error);
  return path;
}

core::Result<fs::path> runtime_folder(const core::EnvLookup& env) {
  std::optional<fs::path> temp = core::absolute_env_path(env, "TMP");
  if (!temp) temp = core::absolute_env_path(env, "TEMP");
  if (!temp) {
    if (std::optional<fs::path> local = core::absolute_env_path(env, "LOCALAPPDATA")) temp = *local / "Temp";
  }
  if (!temp) return core::Error::missing("Windows names no temporary folder for this user (TMP, TEMP).");
  const fs::path folder = *temp / "Kiv";
  if (core::Status checked = private_folder(folder); !checked) return checked.error();
  return folder;
}

}  // namespace kiv::app
