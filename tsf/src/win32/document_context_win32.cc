// The document context in the framework's terms: ITfContext for edit
// sessions and the selection, ITfRange for reading and writing text,
// ITfComposition for the composition, the active view for its rectangle.
// Each operation is the sequence of framework calls its contract names;
// the first failing call ends it with that call's HRESULT.
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

// Only this file's contexts make and take these, so a Composition or
// TextRange handed back is always one of them.
constexpr Guid kIidWin32Composition = {
    0x37FF7A9A, 0x1894, 0x41EE, {0xBD, 0x6E, 0xCD, 0x27, 0x67, 0x0E, 0x04, 0x95}};
constexpr Guid kIidWin32Range = {
    0xE105C310, 0x4DA8, 0x45B4, {0xB0, 0x28, 0x0D, 0x45, 0x7B, 0xA9, 0xA0, 0x08}};

// Takes over the reference it is given, without AddRef, and releases it when the wrapper is
// destroyed.
class Win32Composition final : public SingleTableObject<Composition, kIidWin32Composition> {
 public:
  explicit Win32Composition(ITfComposition* composition) : composition_(composition) {}
  ITfComposition* get() const { return composition_.get(); }

 private:
  Held<ITfComposition> composition_;
};

class Win32Range final : public SingleTableObject<TextRange, kIidWin32Range> {
 public:
  explicit Win32Range(ITfRange* range) : range_(range) {}
  ITfRange* get() const { return range_.get(); }

 private:
  Held<ITfRange> range_;
};

// A null wrapper gives a null interface, so callers have a single pointer to test. The cast itself
// is unchecked and relies on the wrapper having been made in this file.
ITfComposition* framework_composition(Composition* composition) {
  return composition ? static_cast<Win32Composition*>(composition)->get() : nullptr;
}

ITfRange* framework_range(TextRange* range) {
  return range ? static_cast<Win32Range*>(range)->get() : nullptr;
}

// Holds one reference to the framework's context for as long as it lives. An edit cookie is valid
// only within the edit session it was granted to, so the methods that take one belong inside a
// session asked for through request_edit_session.
class Win32DocumentContext final : public SingleTableObject<DocumentContext, kIidDocumentContext> {
 public:
  explicit Win32DocumentContext(ITfContext* context) : context_(context) {}

  HResult KIV_COM_CALL request_edit_session(ClientId client, ComEditSession* session,
                                            uint32_t flags, HResult* session_result) override {
    HRESULT result = S_OK;
    // Two results come back: the return value tells whether the request was accepted, and `result`
    // is the session's own. The second is handed on even when the request fails, so look at the
    // return value first.
    const HRESULT hr = context_->RequestEditSession(
        client, reinterpret_cast<ITfEditSession*>(session), flags, &result);
    *session_result = result;
    return hr;
  }

  HResult KIV_COM_CALL read_before_selection(EditCookie cookie, uint32_t max_units,
                                             char16_t* buffer, uint32_t capacity,
                                             uint32_t* length) override {
    Held<ITfRange> selection;
    HRESULT hr = first_selection(cookie, &selection);
    if (FAILED(hr)) return hr;
    Held<ITfRange> before;
    // Works on a clone collapsed to the selection's start, so selected text is not read and the
    // range the selection came in keeps its place.
    hr = selection->Clone(before.put());
    if (FAILED(hr)) return hr;
    hr = before->Collapse(cookie, TF_ANCHOR_START);
    if (FAILED(hr)) return hr;
    LONG moved = 0;
    // Only the start moves back, and it stops at the beginning of the document. With the selection
    // at 3 to 5 and max_units 10, the range becomes 0 to 3 and three units are read; the shorter
    // move is not an error.
    hr = before->ShiftStart(cookie, -static_cast<LONG>(max_units), &moved, nullptr);
    if (FAILED(hr)) return hr;
    ULONG got = 0;
    // Text is filled in from the far end of the range, so `capacity` should be no less than
    // max_units. With ten units in range and room for four, the four farthest from the selection
    // would come back instead of the nearest.
    hr = before->GetText(cookie, 0, reinterpret_cast<WCHAR*>(buffer), capacity, &got);
    if (FAILED(hr)) return hr;
    *length = got;
    return S_OK;
  }

  HResult KIV_COM_CALL start_composition(EditCookie cookie, ComCompositionSink* sink,
                                         Composition** out) override {
    *out = nullptr;
    HRESULT hr = S_OK;
    Held<ITfInsertAtSelection> insert =
        query<ITfInsertAtSelection>(context_.get(), IID_ITfInsertAtSelection, &hr);
    if (FAILED(hr)) return hr;
    Held<ITfRange> range;
    // TF_IAS_QUERYONLY inserts nothing; it only asks which range an insertion would take, and the
    // composition is then started over that range.
    hr = insert->InsertTextAtSelection(cookie, TF_IAS_QUERYONLY, nullptr, 0, range.put());
    if (FAILED(hr)) return hr;
    Held<ITfContextComposition> compositions =
        query<ITfContextComposition>(context_.get(), IID_ITfContextComposition, &hr);
    if (FAILED(hr)) return hr;
    Held<ITfComposition> composition;
    hr = compositions->StartComposition(
        cookie, range.get(), reinterpret_cast<ITfCompositionSink*>(sink), composition.put());
    if (FAILED(hr)) return hr;
    // An application may refuse: success without a composition.
    if (composition) *out = new Win32Composition(composition.detach());
    return S_OK;
  }

  HResult KIV_COM_CALL set_composition_text(EditCookie cookie, Composition* composition,
                                            const char16_t* text, uint32_t length) override {
    ITfComposition* open = framework_composition(composition);
    if (open == nullptr) return E_INVALIDARG;
    Held<ITfRange> range;
    // The range is asked for on each call because the composition's extent changes with its text.
    // SetText replaces everything in it, so `text` is the whole new composition and not an
    // addition.
    HRESULT hr = open->GetRange(range.put());
    if (FAILED(hr)) return hr;
    hr = range->SetText(cookie, 0, reinterpret_cast<const WCHAR*>(text), static_cast<LONG>(length));
    if (FAILED(hr)) return hr;
    // Without this step the caret would not be sure to follow the new text. Its failure is
    // returned although the text has already been changed.
    return caret_after(cookie, range.get());
  }

  HResult KIV_COM_CALL end_composition(EditCookie cookie, Composition* composition) override {
    ITfComposition* open = framework_composition(composition);
    if (open == nullptr) return E_INVALIDARG;
    // Ending leaves the composed text in the document. The wrapper still holds its reference
    // afterwards, until it is itself released.
    return open->EndComposition(cookie);
  }

  HResult KIV_COM_CALL composition_rect(EditCookie cookie, Composition* composition,
                                        Rect* out) override {
    ITfComposition* open = framework_composition(composition);
    if (open == nullptr) return E_INVALIDARG;
    Held<ITfContextView> view;
    HRESULT hr = context_->GetActiveView(view.put());
    if (FAILED(hr)) return hr;
    Held<ITfRange> range;
    hr = open->GetRange(range.put());
    if (FAILED(hr)) return hr;
    RECT rect{};
    BOOL clipped = FALSE;
    // The rectangle is in screen coordinates. `clipped` is not passed on, so a partly hidden
    // composition still counts as success; when the application has no layout yet, the failure
    // goes back to the caller and `out` is untouched.
    hr = view->GetTextExt(cookie, range.get(), &rect, &clipped);
    if (FAILED(hr)) return hr;
    *out = Rect{rect.left, rect.top, rect.right, rect.bottom};
    return S_OK;
  }

  HResult KIV_COM_CALL insert_at_selection(EditCookie cookie, const char16_t* text,
                                           uint32_t length) override {
    HRESULT hr = S_OK;
    Held<ITfInsertAtSelection> insert =
        query<ITfInsertAtSelection>(context_.get(), IID_ITfInsertAtSelection, &hr);
    if (FAILED(hr)) return hr;
    Held<ITfRange> inserted;
    // With no flags the text replaces the current selection, and `inserted` comes back covering
    // it, which gives caret_after its place.
    hr = insert->InsertTextAtSelection(cookie, 0, reinterpret_cast<const WCHAR*>(text),
                                       static_cast<LONG>(length), inserted.put());
    if (FAILED(hr)) return hr;
    return caret_after(cookie, inserted.get());
  }

  HResult KIV_COM_CALL selection(EditCookie cookie, TextRange** out) override {
    *out = nullptr;
    Held<ITfRange> range;
    // Having no selection is allowed here: the caller gets S_OK with a null `out`, so success
    // alone does not promise a range.
    const HRESULT hr = first_selection(cookie, &range, true);
    if (FAILED(hr)) return hr;
    if (range) *out = new Win32Range(range.detach());
    return S_OK;
  }

  HResult KIV_COM_CALL same_range(EditCookie cookie, TextRange* a, TextRange* b,
                                  Bool* same) override {
    *same = FALSE;
    ITfRange* first = framework_range(a);
    ITfRange* second = framework_range(b);
    if (first == nullptr || second == nullptr) return S_OK;
    // Both start as unequal and must come back as 0. Ranges 2 to 5 and 2 to 7 share a start but
    // not an end, so they differ. A failed comparison, like a null range, also answers FALSE with
    // S_OK.
    LONG start = 1;
    LONG end = 1;
    if (SUCCEEDED(first->CompareStart(cookie, second, TF_ANCHOR_START, &start)) &&
        SUCCEEDED(first->CompareEnd(cookie, second, TF_ANCHOR_END, &end))) {
      *same = start == 0 && end == 0;
    }
    return S_OK;
  }

 private:
  // The first selection; no selection is a failure unless `may_be_empty`.
  HRESULT first_selection(EditCookie cookie, Held<ITfRange>* out, bool may_be_empty = false) {
    TF_SELECTION selection{};
    ULONG fetched = 0;
    const HRESULT hr =
        context_->GetSelection(cookie, TF_DEFAULT_SELECTION, 1, &selection, &fetched);
    if (FAILED(hr)) return hr;
    if (fetched == 0 || selection.range == nullptr) {
      // GetSelection hands over a counted range, so one that arrives with a zero count is released
      // here. In the normal case the holder below adopts that reference without adding another.
      if (selection.range) selection.range->Release();
      return may_be_empty ? S_OK : E_FAIL;
    }
    *out = Held<ITfRange>(selection.range);
    return S_OK;
  }

  // The caret at the end of `range`.
  HRESULT caret_after(EditCookie cookie, ITfRange* range) {
    // A clone is collapsed so that the caller's range keeps its extent. SetSelection only borrows
    // the pointer, and the holder releases the clone at return.
    Held<ITfRange> caret;
    HRESULT hr = range->Clone(caret.put());
    if (FAILED(hr)) return hr;
    hr = caret->Collapse(cookie, TF_ANCHOR_END);
    if (FAILED(hr)) return hr;
    TF_SELECTION selection{};
    selection.range = caret.get();
    // An empty range has no end that moves, so neither end is marked active.
    selection.style.ase = TF_AE_NONE;
    selection.style.fInterimChar = FALSE;
    return context_->SetSelection(cookie, 1, &selection);
  }

  Held<ITfContext> context_;
};

}  // namespace

ComRef<DocumentContext> document_context(void* context) {
  auto* framework_context = static_cast<ITfContext*>(context);
  // The wrapper's holder adopts a reference, so one is added for it first and the caller keeps its
  // own. `context` must be a non-null ITfContext, as it is used unchecked.
  framework_context->AddRef();
  return ComRef<DocumentContext>::adopt(new Win32DocumentContext(framework_context));
}

}  // namespace kiv::tsf::win32
