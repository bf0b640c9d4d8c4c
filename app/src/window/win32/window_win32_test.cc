// The Windows calls under the browser window, run under wine: the private
// runtime folder's access list, the forwarding page's file, the loopback
// listener on Winsock and the opener's failure.
#include "sdk/win32/windows_prelude.h"

#include <aclapi.h>
#include <sddl.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <fstream>

#include "app/src/shell/desktop.h"
#include "app/src/shell/runtime_folder.h"
#include "app/src/window/browser_platform.h"
#include "app/src/window/loopback_listener.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

std::wstring user_sid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  LPWSTR text = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
  std::wstring out(text);
  LocalFree(text);
  return out;
}

// The folder's access list as SDDL ("D:P(A;OICI;FA;;;S-1-5-21-…)").
std::wstring access_list(const fs::path& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"(unreadable)";
  }
  LPWSTR text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                       nullptr);
  std::wstring out = text != nullptr ? text : L"";
  LocalFree(text);
  LocalFree(descriptor);
  return out;
}

// Whether every entry of an access list (SDDL) lets in this user or the
// system alone. Wine keeps no access lists of its own: it reads one back
// from the file's mode bits, with the system beside the owner.
bool only_this_user(const std::wstring& sddl) {
  const std::wstring me = user_sid();
  size_t entries = 0;
  for (size_t open = sddl.find(L'('); open != std::wstring::npos; open = sddl.find(L'(', open + 1)) {
    const size_t close = sddl.find(L')', open);
    const std::wstring entry = sddl.substr(open + 1, close - open - 1);
    const std::wstring trustee = entry.substr(entry.rfind(L';') + 1);
    if (!entry.starts_with(L"A;") || (trustee != me && trustee != L"SY")) return false;
    ++entries;
  }
  return entries > 0;
}

// Wine 8 sets an existing file's mode from a new access list only where the
// owner's own bits change, so a list that shuts others out of a folder they
// could open is not carried there.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(RuntimeFolderWin32Test, OnlyThisUserMayOpenIt) {
  const fs::path dir = core::testing::scratch_folder();

  // Made fresh, and made again over a folder that everybody may open.
  const fs::path fresh = dir / L"fresh";
  ASSERT_TRUE(private_folder(fresh).ok());
  EXPECT_TRUE(only_this_user(access_list(fresh))) << access_list(fresh);
  const fs::path open = dir / L"open";
  PSECURITY_DESCRIPTOR everyone = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &everyone,
                                                                   nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, everyone, FALSE};
  ASSERT_TRUE(CreateDirectoryW(open.c_str(), &attributes));
  LocalFree(everyone);
  ASSERT_TRUE(private_folder(open).ok());
  if (!under_wine()) {
    EXPECT_TRUE(only_this_user(access_list(open))) << access_list(open);
  }

  // A file in its place is refused.
  std::ofstream(dir / L"file") << "x";
  const core::Status file = private_folder(dir / L"file");
  ASSERT_FALSE(file.ok());
  EXPECT_NE(file.error().detail.find("it is not a folder"), std::string::npos) << file.error().detail;

  // The runtime folder is "Kiv" in the temporary folder TMP names.
  const core::EnvLookup env = [&dir](std::string_view name) -> std::optional<std::string> {
    if (name == "TMP") return core::path_to_utf8(dir / L"temp দ");
    return std::nullopt;
  };
  fs::create_directories(dir / L"temp দ");
  core::Result<fs::path> runtime = runtime_folder(env);
  ASSERT_TRUE(runtime.ok()) << runtime.error().detail;
  EXPECT_EQ(*runtime, dir / L"temp দ" / L"Kiv");
  EXPECT_TRUE(only_this_user(access_list(*runtime))) << access_list(*runtime);
  fs::remove_all(dir);
}

// The forwarding page replaces a stale one and lets this user alone in.
TEST(ForwardingPageWin32Test, ANewFileOfThisUsersFolder) {
  const fs::path dir = core::testing::scratch_folder() / L"Kiv";
  ASSERT_TRUE(private_folder(dir).ok());
  core::Result<fs::path> page = write_private_file(dir, "kiv-window-1.html", "one");
  ASSERT_TRUE(page.ok()) << page.error().detail;
  EXPECT_EQ(core::testing::read(*page), "one");
  page = write_private_file(dir, "kiv-window-1.html", "two");
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(core::testing::read(*page), "two");
  EXPECT_TRUE(only_this_user(access_list(*page))) << access_list(*page);
  fs::remove_all(dir.parent_path());
}

TEST(LoopbackListenerWin32Test, ListensOnLoopbackAtAPortOfItsOwn) {
  core::Result<LoopbackListener> listener = open_loopback_listener(4);
  ASSERT_TRUE(listener.ok()) << listener.error().detail;
  EXPECT_NE(listener->port, 0);
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(listener->port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  closesocket(client);
  close_loopback_listener(*listener);
}

TEST(OpenerWin32Test, NothingOpenedIsTheBrowsersText) {
  const core::Status opened = open_with_default_handler("C:\\no such folder\\no such file.kivtest");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().detail, kCouldNotOpen);
}

}  // namespace
}  // namespace kiv::app
