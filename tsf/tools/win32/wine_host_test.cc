// kiv_tsf.dll on wine's own text services framework. The host plays an
// application: it registers the library (through regsvr32 for the round
// trip), has wine's thread manager create and activate the text service,
// opens a document over its own text store and types through the text
// service's key event sink (wine's keystroke manager routes no keys),
// reading the store after each key.
//
// Every framework call of the text service's edit plans is first tried by
// the host itself. Where wine does not carry one, a test asserts what the
// text service does up to that call (the text written before it, the
// failing call's result as the key's) and prints the step that stops
// there; the last test checks that what wine refused is what
// cmake/windows.cmake lists.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "core/src/base/win32/wide.h"
#include "tsf/tools/win32/text_store.h"
#include "tsf/tools/win32/wine_host.h"

namespace kiv::tsf::wine_host {
namespace {

// The framework calls the host tries, named as cmake/windows.cmake names
// them.
constexpr std::string_view kRegisterProfile = "ITfInputProcessorProfileMgr::RegisterProfile";
constexpr std::string_view kUnregisterProfile = "ITfInputProcessorProfileMgr::UnregisterProfile";
constexpr std::string_view kTestKeyDown = "ITfKeystrokeMgr::TestKeyDown";
constexpr std::string_view kKeyDown = "ITfKeystrokeMgr::KeyDown";
constexpr std::string_view kRequestEditSession = "ITfContext::RequestEditSession";
constexpr std::string_view kGetSelection = "ITfContext::GetSelection";
constexpr std::string_view kSetSelection = "ITfContext::SetSelection";
constexpr std::string_view kGetActiveView = "ITfContext::GetActiveView";
constexpr std::string_view kGetProperty = "ITfContext::GetProperty";
constexpr std::string_view kGetTextExt = "ITfContextView::GetTextExt";
constexpr std::string_view kClone = "ITfRange::Clone";
constexpr std::string_view kCollapse = "ITfRange::Collapse";
constexpr std::string_view kShiftStart = "ITfRange::ShiftStart";
constexpr std::string_view kGetText = "ITfRange::GetText";
constexpr std::string_view kSetText = "ITfRange::SetText";
constexpr std::string_view kCompareStart = "ITfRange::CompareStart";
constexpr std::string_view kCompareEnd = "ITfRange::CompareEnd";
constexpr std::string_view kInsertAtSelection = "ITfInsertAtSelection";
constexpr std::string_view kInsertText = "ITfInsertAtSelection::InsertTextAtSelection";
constexpr std::string_view kContextComposition = "ITfContextComposition";
constexpr std::string_view kStartComposition = "ITfContextComposition::StartComposition";
constexpr std::string_view kGetRange = "ITfComposition::GetRange";
constexpr std::string_view kEndComposition = "ITfComposition::EndComposition";

// The text service's edit plans as framework calls, in its order
// (tsf/src/win32/document_context_win32.cc).
// Marked text with no composition open: start one at the selection, write
// the text into it, put the caret after it.
constexpr std::array<std::string_view, 9> kComposePlan = {
    kInsertAtSelection, kInsertText, kContextComposition, kStartComposition, kGetRange,
    kSetText,           kClone,      kCollapse,           kSetSelection};
// A commit (or trailing text) with no composition open: insert it at the
// selection, put the caret after it.
constexpr std::array<std::string_view, 5> kInsertPlan = {kInsertAtSelection, kInsertText, kClone,
                                                         kCollapse, kSetSelection};
// A commit into the open composition: its text replaced, the caret after
// it, the composition ended.
constexpr std::array<std::string_view, 6> kCommitPlan = {kGetRange, kSetText,      kClone,
                                                         kCollapse, kSetSelection, kEndComposition};

// The key data of a first press.
LPARAM key_data(WORD key) {
  return static_cast<LPARAM>(1 | (MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16));
}

std::string hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// One activation of the text service by wine's thread manager, with a
// document over a fresh text store pushed and focused.
struct Activation {
  TfClientId client = 0;
  ComPtr<IUnknown> service;
  ComPtr<ITfKeyEventSink> sink;
  ComPtr<ITfDocumentMgr> document;
  ComPtr<ITfContext> context;
  ComPtr<TextStore> store;
  bool active = false;
  // Set where the framework itself keeps a reference to the context.
  bool context_kept = false;
};

// What the framework does for an application on Activate: it creates the
// text service through the class factory and activates it, and the service
// advises its sinks; the host takes the service the factory made.
void open(ITfThreadMgr* thread_mgr, KeepingFactory* factory, Activation* a) {
  ASSERT_EQ(thread_mgr->Activate(&a->client), S_OK);
  a->active = true;
  a->service = factory->take_made();
  ASSERT_TRUE(a->service) << "wine's thread manager activated no text service";
  ASSERT_EQ(a->service.As(&a->sink), S_OK);
  ASSERT_EQ(thread_mgr->CreateDocumentMgr(a->document.ReleaseAndGetAddressOf()), S_OK);
  a->store = adopt(TextStore::create());
  TfEditCookie store_cookie = 0;
  ASSERT_EQ(a->document->CreateContext(a->client, 0, static_cast<ITextStoreACP*>(a->store.Get()),
                                       a->context.ReleaseAndGetAddressOf(), &store_cookie),
            S_OK);
  ASSERT_EQ(a->document->Push(a->context.Get()), S_OK);
  ASSERT_TRUE(a->store->has_sink()) << "wine's context did not advise the store's sink";
  ASSERT_EQ(thread_mgr->SetFocus(a->document.Get()), S_OK);
}

void close(ITfThreadMgr* thread_mgr, Activation* a) {
  if (a->active) {
    EXPECT_EQ(thread_mgr->Deactivate(), S_OK);
  }
  a->active = false;
  if (a->document) {
    EXPECT_EQ(a->document->Pop(TF_POPF_ALL), S_OK);
  }
  a->context.Reset();
  a->document.Reset();
  // The context, and so every range and session of it, is gone while the
  // host still holds the deactivated service: the store's last reference
  // is the host's.
  if (a->store && !a->context_kept) {
    EXPECT_EQ(a->store.Reset(), 0u) << "a reference to the document's context was kept";
  }
  a->store.Reset();
  a->sink.Reset();
  a->service.Reset();
}

// The first keys of a new process pass to the application while the
// engine loads in the background; the host offers "a" until the text
// service takes it.
bool wait_for_engine(const Activation& a) {
  const ULONGLONG deadline = GetTickCount64() + 120000;
  do {
    BOOL eaten = FALSE;
    if (SUCCEEDED(a.sink->OnTestKeyDown(a.context.Get(), 'A', key_data('A'), &eaten)) && eaten) {
      return true;
    }
    Sleep(20);
  } while (GetTickCount64() < deadline);
  return false;
}

// The host's tries of the calls of the edit plans, in one read-write
// session of its own over a store holding "ab" with the caret at its end.
void try_document_calls(const Activation& a) {
  Gaps& gaps = Gaps::get();
  a.store->type(L"ab");
  ITfContext* context = a.context.Get();
  HRESULT session = S_OK;
  const HRESULT requested = run_edit_session(
      context, a.client, TF_ES_SYNC | TF_ES_READWRITE,
      [&](TfEditCookie cookie) {
        TF_SELECTION selection{};
        ULONG fetched = 0;
        HRESULT hr = context->GetSelection(cookie, TF_DEFAULT_SELECTION, 1, &selection, &fetched);
        gaps.tried(kGetSelection, hr, SUCCEEDED(hr) && fetched == 1 && selection.range);
        if (selection.range == nullptr) return S_OK;
        const ComPtr<ITfRange> range = adopt(selection.range);

        ComPtr<ITfRange> clone;
        hr = range->Clone(clone.ReleaseAndGetAddressOf());
        gaps.tried(kClone, hr, SUCCEEDED(hr) && clone);
        ITfRange* work = clone ? clone.Get() : range.Get();
        LONG moved = 0;
        hr = work->ShiftStart(cookie, -1, &moved, nullptr);
        gaps.tried(kShiftStart, hr, SUCCEEDED(hr) && moved == -1);
        WCHAR text[8] = {};
        ULONG got = 0;
        hr = work->GetText(cookie, 0, text, 8, &got);
        gaps.tried(kGetText, hr, SUCCEEDED(hr) && got == 1 && text[0] == L'b');
        hr = work->Collapse(cookie, TF_ANCHOR_END);
        gaps.tried(kCollapse, hr);
        // An empty text over an empty range changes nothing.
        if (SUCCEEDED(hr)) gaps.tried(kSetText, work->SetText(cookie, 0, L"", 0));
        LONG order = 1;
        hr = range->CompareStart(cookie, range.Get(), TF_ANCHOR_START, &order);
        gaps.tried(kCompareStart, hr, SUCCEEDED(hr) && order == 0);
        order = 1;
        hr = range->CompareEnd(cookie, range.Get(), TF_ANCHOR_END, &order);
        gaps.tried(kCompareEnd, hr, SUCCEEDED(hr) && order == 0);

        ComPtr<ITfInsertAtSelection> insert;
        hr = context->QueryInterface(IID_ITfInsertAtSelection, put(insert));
        gaps.tried(kInsertAtSelection, hr, SUCCEEDED(hr) && insert);
        ComPtr<ITfRange> at;
        if (insert) {
          hr = insert->InsertTextAtSelection(cookie, TF_IAS_QUERYONLY, nullptr, 0,
                                             at.ReleaseAndGetAddressOf());
          gaps.tried(kInsertText, hr, SUCCEEDED(hr) && at);
        }
        ComPtr<ITfContextComposition> compositions;
        hr = context->QueryInterface(IID_ITfContextComposition, put(compositions));
        gaps.tried(kContextComposition, hr, SUCCEEDED(hr) && compositions);
        if (compositions && at) {
          ComPtr<ITfComposition> composition;
          hr = compositions->StartComposition(cookie, at.Get(), nullptr,
                                              composition.ReleaseAndGetAddressOf());
          gaps.tried(kStartComposition, hr, SUCCEEDED(hr) && composition);
          if (composition) {
            ComPtr<ITfRange> covered;
            hr = composition->GetRange(covered.ReleaseAndGetAddressOf());
            gaps.tried(kGetRange, hr, SUCCEEDED(hr) && covered);
            gaps.tried(kEndComposition, composition->EndComposition(cookie));
          }
        }
        ComPtr<ITfContextView> view;
        hr = context->GetActiveView(view.ReleaseAndGetAddressOf());
        gaps.tried(kGetActiveView, hr, SUCCEEDED(hr) && view);
        if (view && at) {
          RECT rect{};
          BOOL clipped = FALSE;
          gaps.tried(kGetTextExt, view->GetTextExt(cookie, at.Get(), &rect, &clipped));
        }
        TF_SELECTION again{};
        again.range = range.Get();
        again.style.ase = TF_AE_NONE;
        gaps.tried(kSetSelection, context->SetSelection(cookie, 1, &again));
        ComPtr<ITfProperty> attributes;
        hr = context->GetProperty(GUID_PROP_ATTRIBUTE, attributes.ReleaseAndGetAddressOf());
        gaps.tried(kGetProperty, hr, SUCCEEDED(hr) && attributes);
        return S_OK;
      },
      &session);
  EXPECT_EQ(requested, S_OK);
  EXPECT_EQ(session, S_OK);

  // A session without TF_ES_SYNC, of a store that grants locks only later.
  a.store->set_grants(TextStore::Grants::later);
  session = S_OK;
  const HRESULT later = run_edit_session(
      context, a.client, TF_ES_READWRITE, [](TfEditCookie) { return S_OK; }, &session);
  const bool asked_at_once = (a.store->last_request() & TS_LF_SYNC) != 0;
  gaps.tried(kRequestEditSession, FAILED(later) ? later : session, !asked_at_once);
  a.store->set_grants(TextStore::Grants::now);
  a.store->grant_pending();
}

// Whether wine's keystroke manager hands keys to the foreground key event
// sink: "a" is one the text service takes once its engine is loaded.
void try_keystroke_calls(ITfThreadMgr* thread_mgr) {
  Gaps& gaps = Gaps::get();
  ComPtr<ITfKeystrokeMgr> keys;
  ASSERT_EQ(thread_mgr->QueryInterface(IID_ITfKeystrokeMgr, put(keys)), S_OK);
  BOOL eaten = FALSE;
  HRESULT hr = keys->TestKeyDown('A', key_data('A'), &eaten);
  gaps.tried(kTestKeyDown, hr, SUCCEEDED(hr) && eaten);
  // A key nobody takes, so a framework that routes it changes nothing.
  eaten = FALSE;
  gaps.tried(kKeyDown, keys->KeyDown(VK_F13, key_data(VK_F13), &eaten));
}

TEST(WineRegistration, RegsvrWritesTheClassAndTheProfileAndUnregisterRemovesThem) {
  const Library& library = Library::get();
  ASSERT_NE(library.module(), nullptr);
  Gaps& gaps = Gaps::get();
  const std::string dll = core::from_wide(library.path());
  const std::wstring server_key = std::wstring(kClassKey) + L"\\InprocServer32";
  std::vector<std::wstring> item_keys;
  for (const GUID& category : text_service_categories()) {
    item_keys.push_back(std::wstring(kTipKey) + L"\\Category\\Item\\" + guid_text(kTextService) +
                        L"\\" + guid_text(category));
  }
  // Nothing of an earlier run stays; unregistering succeeds whatever was
  // registered.
  const ProgramRun cleared = run_system_program(L"regsvr32.exe", {"/u", "/s", dll});
  EXPECT_TRUE(cleared.finished && cleared.exit_code == 0) << cleared.output;
  (void)unregister_by_older_interface();
  ASSERT_FALSE(reg_key_exists(kClassKey));
  ASSERT_FALSE(reg_key_exists(kTipKey));

  const ProgramRun registered = run_system_program(L"regsvr32.exe", {"/s", dll});
  ASSERT_TRUE(registered.finished) << registered.output;
  // The class and its server are written whatever the profile manager
  // answers: they come first.
  EXPECT_EQ(reg_value(kClassKey), core::from_wide(kDescription));
  EXPECT_EQ(reg_value(server_key), core::from_wide(library.path()));
  EXPECT_EQ(reg_value(server_key, L"ThreadingModel"), "Apartment");
  const bool profile_stored = reg_key_exists(kProfileKey);
  const HRESULT profile = try_register_profile(library.path());
  gaps.tried(kRegisterProfile, profile);
  EXPECT_EQ(profile_stored, SUCCEEDED(profile));
  // regsvr32 exits 5 when DllRegisterServer fails.
  EXPECT_EQ(registered.exit_code, profile_stored ? 0u : 5u) << registered.output;
  if (!profile_stored) {
    gaps.stop(kRegisterProfile, "registration (regsvr32), at the profile");
    // Registration ended at the profile: no category was written after it.
    EXPECT_FALSE(reg_key_exists(kTipKey));
    ASSERT_EQ(register_by_older_interface(library.path()), S_OK);
  }
  EXPECT_EQ(reg_value(kProfileKey, L"Description"), core::from_wide(kDescription));
  EXPECT_EQ(reg_value(kProfileKey, L"IconFile"), core::from_wide(library.path()));
  for (const std::wstring& key : item_keys) EXPECT_TRUE(reg_key_exists(key)) << core::from_wide(key);

  const ProgramRun unregistered = run_system_program(L"regsvr32.exe", {"/u", "/s", dll});
  ASSERT_TRUE(unregistered.finished) << unregistered.output;
  EXPECT_EQ(unregistered.exit_code, 0u) << unregistered.output;
  EXPECT_FALSE(reg_key_exists(kClassKey));
  for (const std::wstring& key : item_keys) EXPECT_FALSE(reg_key_exists(key)) << core::from_wide(key);
  const bool profile_left = reg_key_exists(kProfileKey);
  const HRESULT removed = try_unregister_profile();
  gaps.tried(kUnregisterProfile, removed);
  EXPECT_EQ(profile_left, FAILED(removed));
  if (profile_left) gaps.stop(kUnregisterProfile, "unregistration (regsvr32 /u), at the profile");
  EXPECT_EQ(unregister_by_older_interface(), S_OK);
  EXPECT_FALSE(reg_key_exists(kTipKey));
}

class WineFramework : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  void SetUp() override {
    ASSERT_TRUE(ready_) << "the suite's set-up failed";
    open(thread_mgr_.Get(), factory_.Get(), &a_);
  }

  void TearDown() override {
    close(thread_mgr_.Get(), &a_);
    // Every reference the framework took to the text service is gone.
    EXPECT_EQ(Library::get().can_unload_now(), S_OK);
  }

  // What pressing `key` does: the key test, then key-down for a key the
  // service takes; a key it leaves is the application's, applied to the
  // store as an edit control would. `taken` is false only for a key the
  // application got; `result` is the failing call's or key-down's.
  struct Answer {
    bool taken;
    HRESULT result;
  };
  Answer press(WORD key) {
    ITfContext* context = a_.context.Get();
    BOOL eaten = FALSE;
    HRESULT hr = a_.sink->OnTestKeyDown(context, key, key_data(key), &eaten);
    if (FAILED(hr) || !eaten) {
      apply(key);
      return {false, hr};
    }
    // An answer the service leaves unwritten shows as neither.
    BOOL down = 2;
    hr = a_.sink->OnKeyDown(context, key, key_data(key), &down);
    if (SUCCEEDED(hr) && down == FALSE) {
      apply(key);
      return {false, hr};
    }
    return {true, hr};
  }

  void apply(WORD key) {
    TextStore& store = *a_.store.Get();
    if (key >= 'A' && key <= 'Z') {
      const wchar_t letter = static_cast<wchar_t>(key - 'A' + 'a');
      store.type(std::wstring_view(&letter, 1));
    } else if (key == VK_SPACE) {
      store.type(L" ");
    } else if (key == VK_RETURN) {
      store.type(L"\n");
    } else if (key == VK_TAB) {
      store.type(L"\t");
    } else if (key == VK_BACK) {
      store.backspace();
    } else if (key == VK_LEFT) {
      store.move_caret(-1);
    } else if (key == VK_RIGHT) {
      store.move_caret(1);
    }
  }

  const std::wstring& text() const { return a_.store->text(); }
  // The caret, collapsed, after the whole text.
  void expect_caret_at_end() const {
    const LONG end = static_cast<LONG>(text().size());
    EXPECT_EQ(a_.store->selection_start(), end);
    EXPECT_EQ(a_.store->selection_end(), end);
  }

  // The plan a commit takes: into the composition when one could start,
  // else inserted at the selection.
  static std::span<const std::string_view> commit_plan() {
    if (Gaps::get().first_gap(kComposePlan)) return kInsertPlan;
    return kCommitPlan;
  }
  // Whether the commit's text reaches the document, and then whether the
  // text that follows it in the same session does.
  static bool commit_written() {
    const Gaps& gaps = Gaps::get();
    return gaps.first_gap(kComposePlan) ? gaps.runs_through(kInsertPlan, kInsertText)
                                        : gaps.runs_through(kCommitPlan, kSetText);
  }
  static bool trailing_written() {
    return !Gaps::get().first_gap(commit_plan()) && !Gaps::get().first_gap(kInsertPlan);
  }
  // The key's result when its session writes a commit, with or without
  // text after it: the first call wine does not carry, else success.
  static HRESULT commit_result(bool trailing) {
    const Gaps& gaps = Gaps::get();
    if (auto gap = gaps.first_gap(commit_plan())) return gaps.result(*gap);
    if (auto gap = gaps.first_gap(kInsertPlan); gap && trailing) return gaps.result(*gap);
    return S_OK;
  }
  static void note_commit_stop(std::string_view step) {
    const Gaps& gaps = Gaps::get();
    if (auto gap = gaps.first_gap(commit_plan())) {
      gaps.stop(*gap, step);
    } else if (auto tail = gaps.first_gap(kInsertPlan)) {
      gaps.stop(*tail, step);
    }
  }

  // Types the letters of "ami" or another word, each taken; with no
  // composition on this framework the document stays as it was.
  void type_word(std::wstring_view letters) {
    const std::wstring before = text();
    const std::optional<std::string> gap = Gaps::get().first_gap(kComposePlan);
    for (wchar_t letter : letters) {
      const Answer answer = press(static_cast<WORD>(letter - L'a' + 'A'));
      EXPECT_TRUE(answer.taken);
      if (gap) {
        EXPECT_EQ(answer.result, Gaps::get().result(*gap));
        EXPECT_EQ(text(), before);
      } else {
        EXPECT_EQ(answer.result, S_OK);
      }
    }
  }

  static ComPtr<ITfThreadMgr> thread_mgr_;
  static ComPtr<KeepingFactory> factory_;
  static DWORD class_cookie_;
  static bool ready_;
  Activation a_;
};

ComPtr<ITfThreadMgr> WineFramework::thread_mgr_;
ComPtr<KeepingFactory> WineFramework::factory_;
DWORD WineFramework::class_cookie_ = 0;
bool WineFramework::ready_ = false;

void WineFramework::SetUpTestSuite() {
  const Library& library = Library::get();
  ASSERT_NE(library.module(), nullptr);
  Gaps& gaps = Gaps::get();
  const HRESULT registered = library.register_server();
  if (FAILED(registered)) {
    // Registration ends at the first call that fails, with its result.
    const HRESULT profile = try_register_profile(library.path());
    gaps.tried(kRegisterProfile, profile);
    ASSERT_EQ(registered, profile);
    gaps.stop(kRegisterProfile, "registration (DllRegisterServer), at the profile");
    ASSERT_EQ(register_by_older_interface(library.path()), S_OK);
  }
  // The class keys registration wrote lead COM to the library.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(kTextService, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             put(factory)),
            S_OK);
  factory_ = adopt(new KeepingFactory(factory));
  ASSERT_EQ(CoRegisterClassObject(kTextService, factory_.Get(), CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &class_cookie_),
            S_OK);

  ASSERT_EQ(CoCreateInstance(CLSID_TF_ThreadMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfThreadMgr,
                             put(thread_mgr_)),
            S_OK);
  ComPtr<ITfInputProcessorProfiles> profiles;
  ASSERT_EQ(CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                             IID_ITfInputProcessorProfiles, put(profiles)),
            S_OK);
  LANGID language = 0;
  ASSERT_EQ(profiles->GetCurrentLanguage(&language), S_OK);
  ASSERT_EQ(language, kBangla) << "wine activates only a profile of the user's language: run "
                                  "the host with LC_ALL=bn_BD.UTF-8";
  // Before the thread manager's Activate: wine activates a profile made
  // active afterwards before it lists the service, whose sinks it then
  // refuses.
  ASSERT_EQ(profiles->ActivateLanguageProfile(kTextService, kBangla, kProfile), S_OK);

  Activation probe;
  open(thread_mgr_.Get(), factory_.Get(), &probe);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_engine(probe)) << "the text service took no key within two minutes";
  try_document_calls(probe);
  try_keystroke_calls(thread_mgr_.Get());
  close(thread_mgr_.Get(), &probe);
  ready_ = !::testing::Test::HasFailure();
}

void WineFramework::TearDownTestSuite() {
  if (class_cookie_ != 0) CoRevokeClassObject(class_cookie_);
  class_cookie_ = 0;
  factory_.Reset();
  // The text service let go of wine's thread manager at deactivation.
  if (thread_mgr_) {
    EXPECT_EQ(thread_mgr_.Reset(), 0u) << "a reference to the thread manager was kept";
  }
  (void)Library::get().unregister_server();
  (void)unregister_by_older_interface();
}

TEST_F(WineFramework, ActivationAdvisesTheKeySinkThroughWine) {
  ComPtr<ITfKeystrokeMgr> keys;
  ASSERT_EQ(thread_mgr_->QueryInterface(IID_ITfKeystrokeMgr, put(keys)), S_OK);
  CLSID foreground{};
  EXPECT_EQ(keys->GetForeground(&foreground), S_OK);
  EXPECT_TRUE(IsEqualCLSID(foreground, kTextService));
}

TEST_F(WineFramework, TypesAmiThenSpace) {
  const Gaps& gaps = Gaps::get();
  const std::optional<std::string> compose_gap = gaps.first_gap(kComposePlan);
  const std::array<std::wstring_view, 3> marked = {L"আ", L"আম", L"আমি"};
  const std::array<WORD, 3> keys = {'A', 'M', 'I'};
  for (size_t i = 0; i < keys.size(); ++i) {
    const Answer answer = press(keys[i]);
    EXPECT_TRUE(answer.taken);
    if (compose_gap) {
      // The key's update stops at the composition's start with that call's
      // result, and nothing is written.
      EXPECT_EQ(answer.result, gaps.result(*compose_gap)) << hex(answer.result);
      EXPECT_EQ(text(), L"");
    } else {
      EXPECT_EQ(answer.result, S_OK);
      EXPECT_EQ(text(), marked[i]);
      expect_caret_at_end();
    }
  }
  if (compose_gap) gaps.stop(*compose_gap, "typing \"ami\", the composition of its marked text");

  const Answer space = press(VK_SPACE);
  EXPECT_TRUE(space.taken);
  EXPECT_EQ(space.result, commit_result(true)) << hex(space.result);
  std::wstring expected = commit_written() ? L"আমি" : L"";
  if (trailing_written()) expected += L" ";
  EXPECT_EQ(text(), expected);
  expect_caret_at_end();
  note_commit_stop("Space, the space after the commit of \"আমি\"");
}

TEST_F(WineFramework, EscapeCommitsThePlainWordAndBackspaceEditsIt) {
  // Esc commits the plain conversion of what was typed.
  type_word(L"ami");
  Answer answer = press(VK_ESCAPE);
  EXPECT_TRUE(answer.taken);
  EXPECT_EQ(answer.result, commit_result(false)) << hex(answer.result);
  ASSERT_EQ(text(), commit_written() ? L"আমি" : L"");
  // With nothing composed Backspace is the application's.
  answer = press(VK_BACK);
  EXPECT_FALSE(answer.taken);
  EXPECT_EQ(text(), commit_written() ? L"আম" : L"");

  // While composing it is the engine's: "am", Backspace, then Space
  // commits "আ".
  type_word(L"am");
  answer = press(VK_BACK);
  EXPECT_TRUE(answer.taken);
  answer = press(VK_SPACE);
  EXPECT_TRUE(answer.taken);
  std::wstring expected = commit_written() ? L"আমআ" : L"";
  if (trailing_written()) expected += L" ";
  EXPECT_EQ(text(), expected);
  expect_caret_at_end();
}

TEST_F(WineFramework, NextWordsTakeTabArrowsAndSpaceAndLeaveTheRestToTheApplication) {
  type_word(L"ami");
  const Answer space = press(VK_SPACE);
  ASSERT_TRUE(space.taken);
  const std::wstring committed = text();
  if (FAILED(space.result)) {
    // A key whose session fails reports the failure and refreshes nothing:
    // no next words show, so Tab and the arrows are the application's.
    note_commit_stop("Space, the next words after the commit");
    EXPECT_FALSE(press(VK_TAB).taken);
    EXPECT_FALSE(press(VK_DOWN).taken);
    EXPECT_EQ(text(), committed + L"\t");
  } else {
    // After a commit the next words show: Tab selects the first, the
    // arrows move the selection, Space inserts the selected word with a
    // space.
    for (WORD key : {VK_TAB, VK_DOWN, VK_UP}) {
      const Answer answer = press(key);
      EXPECT_TRUE(answer.taken) << key;
      EXPECT_EQ(answer.result, S_OK) << key;
      EXPECT_EQ(text(), committed);
    }
    const Answer pick = press(VK_SPACE);
    EXPECT_TRUE(pick.taken);
    EXPECT_EQ(pick.result, S_OK);
    ASSERT_GT(text().size(), committed.size() + 1);
    EXPECT_EQ(text().substr(0, committed.size()), committed);
    EXPECT_EQ(text().back(), L' ');
    expect_caret_at_end();
  }
  const std::wstring before = text();

  // With no next word selected, Left, Right and Enter pass to the
  // application.
  const LONG end = static_cast<LONG>(before.size());
  EXPECT_FALSE(press(VK_LEFT).taken);
  EXPECT_EQ(a_.store->selection_start(), end - 1);
  EXPECT_FALSE(press(VK_RIGHT).taken);
  EXPECT_EQ(a_.store->selection_start(), end);
  EXPECT_FALSE(press(VK_RETURN).taken);
  EXPECT_EQ(text(), before + L"\n");

  // Enter after a composed word only commits it.
  type_word(L"ami");
  const Answer enter = press(VK_RETURN);
  EXPECT_TRUE(enter.taken);
  EXPECT_EQ(enter.result, commit_result(false)) << hex(enter.result);
  EXPECT_EQ(text(), before + L"\n" + (commit_written() ? L"আমি" : L""));
  expect_caret_at_end();
}

TEST_F(WineFramework, LocksGrantedOnlyLaterLoseNothing) {
  const Gaps& gaps = Gaps::get();
  a_.store->set_grants(TextStore::Grants::later);
  const Answer answer = press('A');
  EXPECT_TRUE(answer.taken);
  if (!gaps.carried(kRequestEditSession)) {
    gaps.stop(kRequestEditSession, "typing \"a\" into a store that grants locks only later");
    // Both of the key's sessions (the text before the caret, the update)
    // are asked at once and then once more without waiting, and refused.
    EXPECT_EQ(answer.result, TS_E_SYNCHRONOUS) << hex(answer.result);
    EXPECT_EQ(a_.store->refused(), 4);
    EXPECT_EQ(a_.store->grant_pending(), 0);
    // Wine's context keeps a refused session, and so the document the
    // session holds.
    a_.context_kept = true;
  } else {
    EXPECT_EQ(answer.result, S_OK);
    EXPECT_EQ(a_.store->refused(), 2);
    EXPECT_EQ(a_.store->grant_pending(), 2);
  }
  // The engine kept the word: the next session granted writes it.
  a_.store->set_grants(TextStore::Grants::now);
  EXPECT_TRUE(press(VK_SPACE).taken);
  std::wstring expected = commit_written() ? L"আ" : L"";
  if (trailing_written()) expected += L" ";
  EXPECT_EQ(text(), expected);
}

TEST_F(WineFramework, FocusOnAnotherDocumentCommitsTheWordIntoTheFirst) {
  type_word(L"am");
  Activation other;
  ASSERT_EQ(thread_mgr_->CreateDocumentMgr(other.document.ReleaseAndGetAddressOf()), S_OK);
  other.store = adopt(TextStore::create());
  TfEditCookie store_cookie = 0;
  ASSERT_EQ(other.document->CreateContext(a_.client, 0,
                                          static_cast<ITextStoreACP*>(other.store.Get()),
                                          other.context.ReleaseAndGetAddressOf(), &store_cookie),
            S_OK);
  ASSERT_EQ(other.document->Push(other.context.Get()), S_OK);
  ASSERT_EQ(thread_mgr_->SetFocus(other.document.Get()), S_OK);
  EXPECT_EQ(text(), commit_written() ? L"আম" : L"");
  EXPECT_EQ(other.store->text(), L"");
  EXPECT_EQ(other.document->Pop(TF_POPF_ALL), S_OK);
}

TEST_F(WineFramework, DeactivationCommitsTheWordAndReleasesTheSinks) {
  type_word(L"am");
  ComPtr<ITfKeystrokeMgr> keys;
  ASSERT_EQ(thread_mgr_->QueryInterface(IID_ITfKeystrokeMgr, put(keys)), S_OK);
  // Wine's deactivation moves the focus away first, which commits the word
  // into the document of the last key; then the service withdraws its
  // sinks and wine lets it go.
  ASSERT_EQ(thread_mgr_->Deactivate(), S_OK);
  a_.active = false;
  EXPECT_EQ(text(), commit_written() ? L"আম" : L"");
  CLSID foreground{};
  EXPECT_EQ(keys->GetForeground(&foreground), S_FALSE);
  a_.sink.Reset();
  a_.service.Reset();
  EXPECT_EQ(Library::get().can_unload_now(), S_OK);
}

// Last: every suite has made its tries.
TEST_F(WineFramework, WhatWineRefusesIsWhatTheBuildLists) {
  const Gaps& gaps = Gaps::get();
  std::set<std::string, std::less<>> refused;
  std::printf("The text service's framework calls on wine's framework:\n");
  for (const auto& [call, tried] : gaps.tries()) {
    const auto reason = Gaps::listed().find(call);
    std::printf("  %-48s %s\n", call.c_str(),
                tried.carried ? "carried"
                              : ("not carried (" + hex(tried.result) + "): " +
                                 (reason == Gaps::listed().end() ? "?" : reason->second))
                                    .c_str());
    if (!tried.carried) refused.insert(call);
  }
  for (const auto& [call, reason] : Gaps::listed()) {
    EXPECT_TRUE(refused.count(call) == 1)
        << call << " is listed in cmake/windows.cmake, but wine carried it (or the host did not "
                   "try it): take it out and let the tests assert the whole step";
  }
  for (const std::string& call : refused) {
    EXPECT_TRUE(Gaps::listed().count(call) == 1)
        << call << " failed on wine (" << hex(gaps.result(call))
        << ") and is not listed in cmake/windows.cmake: a fault of the text service's win32/ "
           "code to mend, or a gap of wine's to list with why";
  }
}

}  // namespace
}  // namespace kiv::tsf::wine_host
