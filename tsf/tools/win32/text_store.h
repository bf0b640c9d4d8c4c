// The test host's document: a plain UTF-16 text buffer with one selection,
// offered to wine's text services framework as an ITextStoreACP, the way an
// application's edit control offers itself. The framework reads and writes
// it only under a lock it asks for with RequestLock; the store grants a lock
// at once (Grants::now) or, as a busy application does, only later, when
// the host calls grant_pending (Grants::later), refusing then every request
// that must be granted at once.
//
// Keys the text service leaves to the application are the application's to
// apply (type, backspace, move_caret): it changes its own text outside any
// lock and tells the framework's sink, as an edit control does.
//
// One UI thread. Made with one reference, which the host holds; the
// framework's context takes its own.
#pragma once

#include <windows.h>
#include <msctf.h>
#include <olectl.h>
#include <textstor.h>

#include <string>
#include <string_view>
#include <vector>

namespace kiv::tsf::wine_host {

// A COM interface has no virtual destructor: its objects end with Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class TextStore final : public ITextStoreACP {
 public:
  enum class Grants { now, later };

  static TextStore* create() { return new TextStore(); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ITextStoreACP
  HRESULT STDMETHODCALLTYPE AdviseSink(REFIID iid, IUnknown* sink, DWORD mask) override;
  HRESULT STDMETHODCALLTYPE UnadviseSink(IUnknown* sink) override;
  HRESULT STDMETHODCALLTYPE RequestLock(DWORD flags, HRESULT* session) override;
  HRESULT STDMETHODCALLTYPE GetStatus(TS_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE QueryInsert(LONG start, LONG end, ULONG length, LONG* result_start,
                                        LONG* result_end) override;
  HRESULT STDMETHODCALLTYPE GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* selection,
                                         ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE SetSelection(ULONG count, const TS_SELECTION_ACP* selection) override;
  HRESULT STDMETHODCALLTYPE GetText(LONG start, LONG end, WCHAR* plain, ULONG plain_capacity,
                                    ULONG* plain_length, TS_RUNINFO* runs, ULONG run_capacity,
                                    ULONG* run_count, LONG* next) override;
  HRESULT STDMETHODCALLTYPE SetText(DWORD flags, LONG start, LONG end, const WCHAR* text,
                                    ULONG length, TS_TEXTCHANGE* change) override;
  HRESULT STDMETHODCALLTYPE GetFormattedText(LONG start, LONG end, IDataObject** out) override;
  HRESULT STDMETHODCALLTYPE GetEmbedded(LONG position, REFGUID service, REFIID iid,
                                        IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE QueryInsertEmbedded(const GUID* service, const FORMATETC* format,
                                                BOOL* insertable) override;
  HRESULT STDMETHODCALLTYPE InsertEmbedded(DWORD flags, LONG start, LONG end, IDataObject* data,
                                           TS_TEXTCHANGE* change) override;
  HRESULT STDMETHODCALLTYPE InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG length,
                                                  LONG* start, LONG* end,
                                                  TS_TEXTCHANGE* change) override;
  HRESULT STDMETHODCALLTYPE InsertEmbeddedAtSelection(DWORD flags, IDataObject* data, LONG* start,
                                                      LONG* end, TS_TEXTCHANGE* change) override;
  HRESULT STDMETHODCALLTYPE RequestSupportedAttrs(DWORD flags, ULONG count,
                                                  const TS_ATTRID* attributes) override;
  HRESULT STDMETHODCALLTYPE RequestAttrsAtPosition(LONG position, ULONG count,
                                                   const TS_ATTRID* attributes,
                                                   DWORD flags) override;
  HRESULT STDMETHODCALLTYPE RequestAttrsTransitioningAtPosition(LONG position, ULONG count,
                                                                const TS_ATTRID* attributes,
                                                                DWORD flags) override;
  HRESULT STDMETHODCALLTYPE FindNextAttrTransition(LONG start, LONG halt, ULONG count,
                                                   const TS_ATTRID* attributes, DWORD flags,
                                                   LONG* next, BOOL* found,
                                                   LONG* found_offset) override;
  HRESULT STDMETHODCALLTYPE RetrieveRequestedAttrs(ULONG count, TS_ATTRVAL* values,
                                                   ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE GetEndACP(LONG* end) override;
  HRESULT STDMETHODCALLTYPE GetActiveView(TsViewCookie* view) override;
  HRESULT STDMETHODCALLTYPE GetACPFromPoint(TsViewCookie view, const POINT* point, DWORD flags,
                                            LONG* position) override;
  HRESULT STDMETHODCALLTYPE GetTextExt(TsViewCookie view, LONG start, LONG end, RECT* rect,
                                       BOOL* clipped) override;
  HRESULT STDMETHODCALLTYPE GetScreenExt(TsViewCookie view, RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetWnd(TsViewCookie view, HWND* window) override;

  // The application's side.
  const std::wstring& text() const { return text_; }
  LONG selection_start() const { return start_; }
  LONG selection_end() const { return end_; }
  bool has_sink() const { return sink_ != nullptr; }

  void set_grants(Grants grants) { grants_ = grants; }
  // Grants the locks asked for while grants were later, oldest first;
  // returns how many ran.
  int grant_pending();
  // The flags of the last RequestLock, and how many requests were refused
  // because they had to be granted at once (TS_E_SYNCHRONOUS).
  DWORD last_request() const { return last_request_; }
  int refused() const { return refused_; }

  // Replaces the selection with `typed` and puts the caret after it.
  void type(std::wstring_view typed);
  // Deletes the selection, or the unit before the caret.
  void backspace();
  // Moves the caret (collapsing the selection) by `units`, within the text.
  void move_caret(LONG units);

 private:
  // A rectangle for each unit, 10 wide in a row from (100, 200).
  static RECT unit_rect(LONG start, LONG end);

  TextStore() = default;
  ~TextStore();

  HRESULT grant(DWORD flags);
  bool can_read() const { return (lock_ & TS_LF_READ) == TS_LF_READ; }
  bool can_write() const { return (lock_ & TS_LF_READWRITE) == TS_LF_READWRITE; }
  // Replaces [start, end) with `replacement`, keeping the selection where
  // it belongs; fills `change`.
  void replace(LONG start, LONG end, std::wstring_view replacement, TS_TEXTCHANGE* change);
  void tell_sink(const TS_TEXTCHANGE& change, bool selection_moved);

  LONG count_ = 1;
  std::wstring text_;
  LONG start_ = 0;
  LONG end_ = 0;
  TsActiveSelEnd active_end_ = TS_AE_END;
  ITextStoreACPSink* sink_ = nullptr;
  IUnknown* sink_identity_ = nullptr;
  DWORD lock_ = 0;
  Grants grants_ = Grants::now;
  std::vector<DWORD> pending_;
  DWORD last_request_ = 0;
  int refused_ = 0;
};

#pragma GCC diagnostic pop

}  // namespace kiv::tsf::wine_host
