/*
 * Lets a test process play an application on wine's text services framework. Library loads the
 * text service under a private APPDATA and calls its exports. Registration goes either through the
 * profile manager or through the older profile interface plus the category manager, and the
 * framework calls that were tried are recorded in Gaps, which later answers how far a plan of
 * calls gets. KeepingFactory and run_edit_session give the host a hand on the live service and on
 * a context's text. Library and Gaps are single process-wide objects made on first use, and
 * Library's constructor enters the COM apartment that the other COM calls here rely on.
 */
#include "tsf/tools/win32/wine_host.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/src/base/win32/wide.h"
#include "core/src/platform/process_runner.h"
#include "sdk/win32/tip_categories.h"
#include "wine_gaps.h"

namespace kiv::tsf::wine_host {

namespace {

// Asks for the size first, then reads. The first call counts the ending null and the second does
// not, so the resize drops it: "abc" gives 4, then 3. An unset variable and an empty one both come
// back as an empty string.
std::wstring environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

// The same two-step sizing as environment(). If the path cannot be resolved, it is returned as it
// was given.
std::wstring full_path(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The host's edit session: runs its body once, under the framework's cookie.
class HostEditSession final : public ITfEditSession {
 public:
  explicit HostEditSession(std::function<HRESULT(TfEditCookie)> body) : body_(std::move(body)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_ITfEditSession)) {
      return E_NOINTERFACE;
    }
    *out = static_cast<ITfEditSession*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }
  // The count starts at 1 for the creator, and the object deletes itself at zero; the private
  // destructor keeps it off the stack and out of a plain delete elsewhere.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = --count_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE DoEditSession(TfEditCookie cookie) override {
    if (!body_) return S_OK;
    // The body is moved out before it runs, so a repeated or nested call finds body_ empty and
    // returns S_OK without running it again. Whatever the body captured is released when this call
    // ends, even if the session object lives on.
    return std::exchange(body_, nullptr)(cookie);
  }

 private:
  ~HostEditSession() = default;
  LONG count_ = 1;
  std::function<HRESULT(TfEditCookie)> body_;
};

#pragma GCC diagnostic pop

}  // namespace

std::vector<GUID> text_service_categories() {
  return {GUID_TFCAT_TIP_KEYBOARD, sdk::GUID_TFCAT_TIPCAP_UIELEMENTENABLED,
          sdk::GUID_TFCAT_TIPCAP_IMMERSIVESUPPORT};
}

std::wstring guid_text(const GUID& guid) {
  // A GUID in braces takes 38 characters, 39 with the ending null, so 40 is enough.
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

Library& Library::get() {
  static Library library;
  return library;
}

// The order matters: APPDATA is changed before LoadLibraryW, so even code that runs while the
// library loads sees the fresh folder.
Library::Library() {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  namespace fs = std::filesystem;
  std::wstring scratch = environment(L"KIV_TEST_TMP");
  if (scratch.empty()) scratch = fs::temp_directory_path().wstring();
  const fs::path appdata = fs::path(scratch) / L"kiv_tsf_wine_test" / L"appdata";
  std::error_code ignored;
  // Passing an error code keeps a file system failure here from throwing out of the constructor.
  fs::remove_all(appdata, ignored);
  fs::create_directories(appdata, ignored);
  SetEnvironmentVariableW(L"APPDATA", appdata.wstring().c_str());

  // With an absolute path LoadLibraryW opens that very file instead of going through the DLL
  // search order.
  path_ = full_path(core::wide(KIV_TSF_DLL));
  module_ = LoadLibraryW(path_.c_str());
  if (module_ == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", core::from_wide(path_).c_str(), GetLastError());
  }
}

HRESULT Library::register_server() const {
  using Entry = HRESULT(STDAPICALLTYPE*)();
  // The detour through void (*)() is the form GCC accepts without a warning about casting between
  // unlike function types. A missing export yields E_NOTIMPL, here and in the two methods below.
  const auto entry = reinterpret_cast<Entry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllRegisterServer")));
  return entry ? entry() : E_NOTIMPL;
}

HRESULT Library::unregister_server() const {
  using Entry = HRESULT(STDAPICALLTYPE*)();
  const auto entry = reinterpret_cast<Entry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllUnregisterServer")));
  return entry ? entry() : E_NOTIMPL;
}

HRESULT Library::can_unload_now() const {
  using Entry = HRESULT(STDAPICALLTYPE*)();
  const auto entry = reinterpret_cast<Entry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllCanUnloadNow")));
  return entry ? entry() : E_NOTIMPL;
}

Gaps& Gaps::get() {
  static Gaps gaps;
  return gaps;
}

const std::map<std::string, std::string, std::less<>>& Gaps::listed() {
  static const std::map<std::string, std::string, std::less<>> listed = [] {
    std::map<std::string, std::string, std::less<>> made;
    // emplace keeps the first reason if a call is listed twice.
    for (const ListedGap& gap : kListedGaps) made.emplace(gap.call, gap.reason);
    return made;
  }();
  return listed;
}

void Gaps::tried(std::string_view call, HRESULT result, bool carried) {
  // A later try of the same call replaces the earlier one, so the record holds the latest outcome.
  tries_.insert_or_assign(std::string(call), Try{result, carried});
}

// False for a call that was never tried as well as for one that failed, so first_gap and
// runs_through treat an untried call as a gap.
bool Gaps::carried(std::string_view call) const {
  const auto found = tries_.find(call);
  return found != tries_.end() && found->second.carried;
}

HRESULT Gaps::result(std::string_view call) const {
  const auto found = tries_.find(call);
  // E_UNEXPECTED stands in for a call with no recorded try.
  return found == tries_.end() ? E_UNEXPECTED : found->second.result;
}

std::optional<std::string> Gaps::first_gap(std::span<const std::string_view> plan) const {
  for (std::string_view call : plan) {
    if (!carried(call)) return std::string(call);
  }
  return std::nullopt;
}

// Each step must be carried before it is compared, so `call` itself has to be carried too. With a
// plan of A, B, C where only C is not carried, B gives true and C gives false. A `call` that is
// not in the plan gives false.
bool Gaps::runs_through(std::span<const std::string_view> plan, std::string_view call) const {
  for (std::string_view step : plan) {
    if (!carried(step)) return false;
    if (step == call) return true;
  }
  return false;
}

void Gaps::stop(std::string_view call, std::string_view step) const {
  const auto reason = listed().find(call);
  // The views need not end in a null, so their lengths are passed along with %.*s.
  std::printf("[wine] %.*s stops at %.*s (0x%08lX): %s\n", static_cast<int>(step.size()),
              step.data(), static_cast<int>(call.size()), call.data(),
              static_cast<unsigned long>(result(call)),
              reason == listed().end() ? "not listed in cmake/windows.cmake"
                                       : reason->second.c_str());
}

// Register comes first because the language profile is added beneath the text service's entry. The
// first failure ends the sequence, and the steps already done stay in place.
HRESULT register_by_older_interface(const std::wstring& icon_file) {
  ComPtr<ITfInputProcessorProfiles> profiles;
  HRESULT hr = CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITfInputProcessorProfiles, put(profiles));
  if (FAILED(hr)) return hr;
  hr = profiles->Register(kTextService);
  if (FAILED(hr)) return hr;
  hr = profiles->AddLanguageProfile(kTextService, kBangla, kProfile, kDescription.data(),
                                    static_cast<ULONG>(kDescription.size()), icon_file.c_str(),
                                    static_cast<ULONG>(icon_file.size()), 0);
  if (FAILED(hr)) return hr;
  // Enabled by default and for this user, as RegisterProfile's flag asks.
  hr = profiles->EnableLanguageProfileByDefault(kTextService, kBangla, kProfile, TRUE);
  if (FAILED(hr)) return hr;
  hr = profiles->EnableLanguageProfile(kTextService, kBangla, kProfile, TRUE);
  if (FAILED(hr)) return hr;
  ComPtr<ITfCategoryMgr> categories;
  hr = CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfCategoryMgr,
                        put(categories));
  if (FAILED(hr)) return hr;
  for (const GUID& category : text_service_categories()) {
    // The text service is both the owner and the item put into the category, hence kTextService
    // twice.
    hr = categories->RegisterCategory(kTextService, category, kTextService);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT unregister_by_older_interface() {
  ComPtr<ITfInputProcessorProfiles> profiles;
  const HRESULT hr = CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_ITfInputProcessorProfiles,
                                      put(profiles));
  if (FAILED(hr)) return hr;
  return profiles->Unregister(kTextService);
}

namespace {

// The same class as the older interface, asked for its newer one. If the framework lacks that
// interface, the failure surfaces here and becomes the result of the try.
HRESULT profile_manager(ComPtr<ITfInputProcessorProfileMgr>* out) {
  return CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                          IID_ITfInputProcessorProfileMgr, put(*out));
}

}  // namespace

HRESULT try_register_profile(const std::wstring& icon_file) {
  ComPtr<ITfInputProcessorProfileMgr> manager;
  const HRESULT hr = profile_manager(&manager);
  if (FAILED(hr)) return hr;
  // After the icon file come icon index 0, no substitute keyboard layout, no preferred layout,
  // enabled by default, and no flags.
  return manager->RegisterProfile(kTextService, kBangla, kProfile, kDescription.data(),
                                  static_cast<ULONG>(kDescription.size()), icon_file.c_str(),
                                  static_cast<ULONG>(icon_file.size()), 0, nullptr, 0, TRUE, 0);
}

HRESULT try_unregister_profile() {
  ComPtr<ITfInputProcessorProfileMgr> manager;
  const HRESULT hr = profile_manager(&manager);
  if (FAILED(hr)) return hr;
  return manager->UnregisterProfile(kTextService, kBangla, kProfile, 0);
}

HRESULT KeepingFactory::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
    return E_NOINTERFACE;
  }
  *out = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG KeepingFactory::Release() {
  const LONG left = --count_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// The caller gets the inner factory's result and object unchanged; keeping a reference is a side
// effect that cannot make the call fail.
HRESULT KeepingFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  const HRESULT hr = inner_->CreateInstance(outer, iid, out);
  if (SUCCEEDED(hr) && out != nullptr && *out != nullptr) {
    ComPtr<IUnknown> made;
    // Asking for IUnknown gives the object's COM identity, whichever interface `iid` named. The
    // reference held in made_ keeps the object alive until take_made, the next successful creation
    // or the end of this factory.
    if (SUCCEEDED(static_cast<IUnknown*>(*out)->QueryInterface(IID_IUnknown, put(made)))) {
      made_ = std::move(made);
    }
  }
  return hr;
}

HRESULT run_edit_session(ITfContext* context, TfClientId client, DWORD flags,
                         std::function<HRESULT(TfEditCookie)> body, HRESULT* session_result) {
  // adopt takes over the reference the session is born with; a framework that queues the session
  // must hold its own, since this one ends on return. A body that may run later must not capture
  // locals of the caller by reference.
  const ComPtr<HostEditSession> session = adopt(new HostEditSession(std::move(body)));
  *session_result = S_OK;
  // The return value tells whether the request was accepted, `session_result` how the session
  // went. As the latter starts as S_OK, check the return value first.
  return context->RequestEditSession(client, session.Get(), flags, session_result);
}

ProgramRun run_system_program(std::wstring_view name, const std::vector<std::string>& args) {
  ProgramRun run;
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A length of MAX_PATH or more means that the folder did not fit. Every early return leaves
  // `finished` false with exit_code 0, so callers must test `finished` before the exit code.
  if (length == 0 || length >= MAX_PATH) return run;
  const std::wstring program = std::wstring(folder, length) + L"\\" + std::wstring(name);
  core::ProcessStart start;
  start.program = std::filesystem::path(program);
  start.args = args;
  start.hidden = true;
  core::RunOptions options;
  options.capture_output = true;
  options.capture_errors = true;
  options.time_limit = std::chrono::seconds(60);
  const auto started = core::system_process_runner()->run(start, options);
  const auto* done = std::get_if<core::ProcessRun>(&started);
  if (done == nullptr || done->timed_out || done->exit_status < 0) return run;
  run.finished = true;
  run.exit_code = static_cast<DWORD>(done->exit_status);
  // Error output follows all normal output rather than being interleaved with it.
  run.output = done->output + done->errors;
  return run;
}

std::optional<std::string> reg_value(const std::wstring& key, const std::wstring& name) {
  std::vector<std::string> args = {"query", core::from_wide(key)};
  if (name.empty()) {
    args.push_back("/ve");
  } else {
    args.push_back("/v");
    args.push_back(core::from_wide(name));
  }
  const ProgramRun run = run_system_program(L"reg.exe", args);
  if (!run.finished || run.exit_code != 0) return std::nullopt;
  // "    NAME    REG_TYPE    DATA" under the key's line.
  size_t at = 0;
  while (at < run.output.size()) {
    size_t end = run.output.find('\n', at);
    if (end == std::string::npos) end = run.output.size();
    std::string row = run.output.substr(at, end - at);
    at = end + 1;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    // Value rows are indented by four spaces; the key's own line and blank lines are not, and are
    // skipped.
    if (row.rfind("    ", 0) != 0) continue;
    // For "    Foo    REG_SZ    bar" the type gap is found at 7, the search for the data gap
    // starts at 11 and finds 17, and the data begins at 21: "bar". Starting at 4 skips the indent.
    // The first row that fits is the answer, and a row with no data gives an empty string, not
    // nullopt.
    const size_t type = row.find("    REG_", 4);
    if (type == std::string::npos) continue;
    const size_t data = row.find("    ", type + 4);
    return data == std::string::npos ? std::string() : row.substr(data + 4);
  }
  return std::nullopt;
}

bool reg_key_exists(const std::wstring& key) {
  const ProgramRun run = run_system_program(L"reg.exe", {"query", core::from_wide(key)});
  // A reg.exe that could not run or timed out also counts as no key.
  return run.finished && run.exit_code == 0;
}

}  // namespace kiv::tsf::wine_host
