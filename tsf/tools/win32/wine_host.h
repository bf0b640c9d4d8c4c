// What the test host needs besides its text store to play an application
// on wine's text services framework with kiv_tsf.dll: the library loaded by
// path with its COM entry points, the profile registered by the framework's
// older interface, a class factory that keeps what the framework creates,
// the host's own edit sessions, the record of what wine's framework cannot
// carry, and the system's regsvr32 and reg run as child processes.
//
// The host is an application: it knows the library only by its exports and
// COM, never by the library's own headers. One UI thread (an apartment
// entered by the host).
#pragma once

#include <windows.h>
#include <msctf.h>
#include <wrl/client.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::tsf::wine_host {

using Microsoft::WRL::ComPtr;

// `holder` emptied, as a void** out argument of QueryInterface and
// CoCreateInstance.
template <class T>
void** put(ComPtr<T>& holder) {
  return reinterpret_cast<void**>(holder.ReleaseAndGetAddressOf());
}

// A holder of the reference `object` comes with. (mingw-w64's ComPtr::Attach
// adds a reference of its own, unlike the SDK's, so it is not used.)
template <class T>
ComPtr<T> adopt(T* object) {
  ComPtr<T> holder;
  *holder.GetAddressOf() = object;
  return holder;
}

// The text service's fixed identities.
// {2CF33833-82FA-4121-A523-2CAA8743490D}
inline constexpr CLSID kTextService = {
    0x2CF33833, 0x82FA, 0x4121, {0xA5, 0x23, 0x2C, 0xAA, 0x87, 0x43, 0x49, 0x0D}};
// {DB2363E2-0896-4AD3-996C-B59085697701}
inline constexpr GUID kProfile = {
    0xDB2363E2, 0x0896, 0x4AD3, {0x99, 0x6C, 0xB5, 0x90, 0x85, 0x69, 0x77, 0x01}};
inline constexpr LANGID kBangla = 0x0845;
inline constexpr std::wstring_view kDescription = L"Kiv Keyboard - Quorlen";
inline constexpr wchar_t kClassKey[] = L"HKCR\\CLSID\\{2CF33833-82FA-4121-A523-2CAA8743490D}";
inline constexpr wchar_t kTipKey[] =
    L"HKLM\\Software\\Microsoft\\CTF\\TIP\\{2CF33833-82FA-4121-A523-2CAA8743490D}";
inline constexpr wchar_t kProfileKey[] =
    L"HKLM\\Software\\Microsoft\\CTF\\TIP\\{2CF33833-82FA-4121-A523-2CAA8743490D}"
    L"\\LanguageProfile\\0x00000845\\{DB2363E2-0896-4AD3-996C-B59085697701}";
// The categories the text service registers, in its order.
std::vector<GUID> text_service_categories();
std::wstring guid_text(const GUID& guid);

// kiv_tsf.dll, loaded once per process by the path the build names. Before
// it loads, APPDATA points at a fresh folder of the build's scratch area,
// so the text service's user files are this run's own.
class Library {
 public:
  static Library& get();

  // The full Windows path it was loaded from.
  const std::wstring& path() const { return path_; }
  HMODULE module() const { return module_; }
  HRESULT register_server() const;
  HRESULT unregister_server() const;
  HRESULT can_unload_now() const;

 private:
  Library();
  std::wstring path_;
  HMODULE module_ = nullptr;
};

// What the host learns of wine's framework: for each framework call of the
// text service's plans that the host tried itself, its result and whether
// it did its work. cmake/windows.cmake lists the calls wine cannot carry
// with the reason; the host's tries must find exactly those.
class Gaps {
 public:
  static Gaps& get();

  void tried(std::string_view call, HRESULT result, bool carried);
  void tried(std::string_view call, HRESULT result) { tried(call, result, SUCCEEDED(result)); }
  bool carried(std::string_view call) const;
  HRESULT result(std::string_view call) const;
  // The first call of `plan` that is not known to be carried.
  std::optional<std::string> first_gap(std::span<const std::string_view> plan) const;
  // Whether every call of `plan` up to and including `call` is carried, so
  // that the step `call` does is done.
  bool runs_through(std::span<const std::string_view> plan, std::string_view call) const;
  // Prints, for the test's log, that `step` of the text service stops at
  // `call` on this framework, with the build's reason.
  void stop(std::string_view call, std::string_view step) const;

  struct Try {
    HRESULT result;
    bool carried;
  };
  const std::map<std::string, Try, std::less<>>& tries() const { return tries_; }
  // The build's list: call -> reason.
  static const std::map<std::string, std::string, std::less<>>& listed();

 private:
  std::map<std::string, Try, std::less<>> tries_;
};

// The profile and its categories by ITfInputProcessorProfiles (Register,
// AddLanguageProfile, EnableLanguageProfile) and ITfCategoryMgr, for a
// framework whose ITfInputProcessorProfileMgr::RegisterProfile is a stub;
// the first failing call's result.
HRESULT register_by_older_interface(const std::wstring& icon_file);
// ITfInputProcessorProfiles::Unregister: the profile key and all below it.
HRESULT unregister_by_older_interface();
// The Part's own calls, tried by the host: RegisterProfile with the text
// service's arguments, and UnregisterProfile.
HRESULT try_register_profile(const std::wstring& icon_file);
HRESULT try_unregister_profile();

// A COM interface has no virtual destructor: its objects end with Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// An IClassFactory that hands CreateInstance to the library's factory and
// keeps what it made, so the host can reach the text service that the
// framework creates and activates.
class KeepingFactory final : public IClassFactory {
 public:
  explicit KeepingFactory(ComPtr<IClassFactory> inner) : inner_(std::move(inner)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override { return inner_->LockServer(lock); }

  // The last object made; the factory lets go of it.
  ComPtr<IUnknown> take_made() { return std::move(made_); }

 private:
  ~KeepingFactory() = default;
  LONG count_ = 1;
  ComPtr<IClassFactory> inner_;
  ComPtr<IUnknown> made_;
};

#pragma GCC diagnostic pop

// Runs `body` in an edit session of the host's own on `context`; the
// session's result goes to `session_result`.
HRESULT run_edit_session(ITfContext* context, TfClientId client, DWORD flags,
                         std::function<HRESULT(TfEditCookie)> body, HRESULT* session_result);

// A program of the system folder ("regsvr32.exe") run with `args` to its
// end (at most a minute; ended after): its output and its exit code.
struct ProgramRun {
  bool finished = false;
  DWORD exit_code = 0;
  std::string output;
};
ProgramRun run_system_program(std::wstring_view name, const std::vector<std::string>& args);

// `reg query`: the data of value `name` (empty: the key's default value)
// under `key`, or none when reg finds no such key or value.
std::optional<std::string> reg_value(const std::wstring& key, const std::wstring& name = L"");
bool reg_key_exists(const std::wstring& key);

}  // namespace kiv::tsf::wine_host
