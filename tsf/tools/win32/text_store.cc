/*
 * Keeps a text and one selection in memory and plays the application's side of the Text Services
 * Framework for a single sink. A sink registers through AdviseSink and asks for access with
 * RequestLock; grant then calls it back, and inside that callback the reading and writing methods
 * accept it by looking at lock_. Requests that cannot run at once wait in pending_ until
 * grant_pending runs them. type, backspace and move_caret act as the user instead: they need no
 * lock, and report to the sink afterwards. Positions are UTF-16 units counted from 0, and screen
 * geometry is computed from them by a fixed formula.
 */
#include "tsf/tools/win32/text_store.h"

#include <algorithm>
#include <utility>

namespace kiv::tsf::wine_host {

namespace {

// The store's one view.
constexpr TsViewCookie kView = 1;

// COM promises a stable pointer only for IID_IUnknown, so two interface pointers can be compared
// as objects only through this one. The result carries a reference that the caller must release.
IUnknown* identity_of(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) {
    return nullptr;
  }
  return identity;
}

}  // namespace

TextStore::~TextStore() {
  if (sink_) sink_->Release();
  if (sink_identity_) sink_identity_->Release();
}

HRESULT TextStore::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextStoreACP)) {
    *out = static_cast<ITextStoreACP*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG TextStore::AddRef() { return static_cast<ULONG>(++count_); }

ULONG TextStore::Release() {
  // The count is copied first because the member no longer exists after delete this.
  const LONG left = --count_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Holds two references once it succeeds: sink_ for the callbacks, and sink_identity_ to recognise
// the same object later. Every other way out releases the identity it fetched.
HRESULT TextStore::AdviseSink(REFIID iid, IUnknown* sink, DWORD) {
  if (sink == nullptr) return E_INVALIDARG;
  if (!IsEqualIID(iid, IID_ITextStoreACPSink)) return E_INVALIDARG;
  IUnknown* identity = identity_of(sink);
  if (identity == nullptr) return E_INVALIDARG;
  if (identity == sink_identity_) {
    // The same sink again only changes its mask, which this store ignores.
    identity->Release();
    return S_OK;
  }
  // One sink at a time: a different object is turned away until the present one is unadvised.
  if (sink_ != nullptr) {
    identity->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  if (FAILED(sink->QueryInterface(IID_ITextStoreACPSink, reinterpret_cast<void**>(&sink_)))) {
    identity->Release();
    return E_INVALIDARG;
  }
  sink_identity_ = identity;
  return S_OK;
}

HRESULT TextStore::UnadviseSink(IUnknown* sink) {
  if (sink == nullptr) return E_INVALIDARG;
  IUnknown* identity = identity_of(sink);
  const bool ours = identity != nullptr && identity == sink_identity_;
  // Only the pointer's value was needed for the comparison, so this reference goes back whether or
  // not it matched.
  if (identity) identity->Release();
  if (!ours) return CONNECT_E_NOCONNECTION;
  // Each member is cleared before its Release, so code that runs during the release already finds
  // no sink registered.
  std::exchange(sink_, nullptr)->Release();
  std::exchange(sink_identity_, nullptr)->Release();
  return S_OK;
}

// There are two answers: the return value says whether the request was taken, and *session says
// what became of it. A refused synchronous request therefore still returns S_OK, with
// TS_E_SYNCHRONOUS in *session.
HRESULT TextStore::RequestLock(DWORD flags, HRESULT* session) {
  if (session == nullptr) return E_INVALIDARG;
  if (sink_ == nullptr) return E_UNEXPECTED;
  last_request_ = flags;
  // A lock already held, or an application that grants only later: what
  // must be granted at once is refused, the rest waits its turn.
  if (lock_ != 0 || grants_ == Grants::later) {
    if ((flags & TS_LF_SYNC) != 0) {
      ++refused_;
      *session = TS_E_SYNCHRONOUS;
    } else {
      pending_.push_back(flags);
      *session = TS_S_ASYNC;
    }
    return S_OK;
  }
  *session = grant(flags);
  // What was queued while the lock was held runs after it.
  grant_pending();
  return S_OK;
}

// The extra reference keeps the sink alive if it unadvises itself inside the callback. The mask
// drops the synchronous bit: TS_LF_SYNC | TS_LF_READWRITE is 7, and lock_ becomes 6. While lock_
// is not zero, a nested RequestLock is queued or refused rather than granted.
HRESULT TextStore::grant(DWORD flags) {
  ITextStoreACPSink* sink = sink_;
  sink->AddRef();
  lock_ = flags & TS_LF_READWRITE;
  const HRESULT hr = sink->OnLockGranted(lock_);
  lock_ = 0;
  sink->Release();
  return hr;
}

// Does not look at grants_, so this is how requests queued under Grants::later get to run. Returns
// how many ran.
int TextStore::grant_pending() {
  int ran = 0;
  // Tested afresh on each turn, since a callback may queue more requests or remove the sink. The
  // entry is taken off before its grant, so the queue is already in order when the callback adds
  // to it.
  while (!pending_.empty() && sink_ != nullptr && lock_ == 0) {
    const DWORD flags = pending_.front();
    pending_.erase(pending_.begin());
    (void)grant(flags);
    ++ran;
  }
  return ran;
}

HRESULT TextStore::GetStatus(TS_STATUS* status) {
  if (status == nullptr) return E_INVALIDARG;
  status->dwDynamicFlags = 0;
  status->dwStaticFlags = 0;
  return S_OK;
}

// Accepts any range within the text unchanged, whatever the length to be inserted, and needs no
// lock.
HRESULT TextStore::QueryInsert(LONG start, LONG end, ULONG, LONG* result_start,
                               LONG* result_end) {
  if (result_start == nullptr || result_end == nullptr) return E_INVALIDARG;
  const LONG length = static_cast<LONG>(text_.size());
  if (start < 0 || start > end || end > length) return E_INVALIDARG;
  *result_start = start;
  *result_end = end;
  return S_OK;
}

HRESULT TextStore::GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* selection,
                                ULONG* fetched) {
  if (selection == nullptr || fetched == nullptr) return E_INVALIDARG;
  *fetched = 0;
  if (!can_read()) return TS_E_NOLOCK;
  // The default index and 0 both name the one selection there is.
  if (index != static_cast<ULONG>(TS_DEFAULT_SELECTION) && index != 0) return TS_E_NOSELECTION;
  if (count == 0) return S_OK;
  selection[0].acpStart = start_;
  selection[0].acpEnd = end_;
  selection[0].style.ase = active_end_;
  selection[0].style.fInterimChar = FALSE;
  *fetched = 1;
  return S_OK;
}

HRESULT TextStore::SetSelection(ULONG count, const TS_SELECTION_ACP* selection) {
  if (selection == nullptr || count != 1) return E_INVALIDARG;
  if (!can_write()) return TS_E_NOLOCK;
  const LONG length = static_cast<LONG>(text_.size());
  // The whole range is checked before anything is stored, so a refused call leaves the old
  // selection as it was.
  const TS_SELECTION_ACP& wanted = selection[0];
  if (wanted.acpStart < 0 || wanted.acpStart > wanted.acpEnd || wanted.acpEnd > length) {
    return TS_E_INVALIDPOS;
  }
  start_ = wanted.acpStart;
  end_ = wanted.acpEnd;
  active_end_ = wanted.style.ase;
  return S_OK;
}

HRESULT TextStore::GetText(LONG start, LONG end, WCHAR* plain, ULONG plain_capacity,
                           ULONG* plain_length, TS_RUNINFO* runs, ULONG run_capacity,
                           ULONG* run_count, LONG* next) {
  if (plain_length == nullptr || run_count == nullptr || next == nullptr) return E_INVALIDARG;
  if (!can_read()) return TS_E_NOLOCK;
  const LONG length = static_cast<LONG>(text_.size());
  // An end of -1 stands for the end of the text. With 10 units, start 2, end -1 and room for 5,
  // units falls from 8 to 5 and *next is 7, where the caller goes on. With a null buffer nothing
  // is copied: *plain_length is 0, but the run still counts 8 and *next is 10.
  if (end == -1) end = length;
  if (start < 0 || start > end || end > length) return TS_E_INVALIDPOS;
  ULONG units = static_cast<ULONG>(end - start);
  if (plain != nullptr) {
    units = std::min(units, plain_capacity);
    std::copy_n(text_.data() + start, units, plain);
  }
  *plain_length = plain != nullptr ? units : 0;
  *run_count = 0;
  if (runs != nullptr && run_capacity > 0) {
    runs[0].uCount = units;
    runs[0].type = TS_RT_PLAIN;
    *run_count = 1;
  }
  *next = start + static_cast<LONG>(units);
  return S_OK;
}

HRESULT TextStore::SetText(DWORD, LONG start, LONG end, const WCHAR* text, ULONG length,
                           TS_TEXTCHANGE* change) {
  if (text == nullptr && length != 0) return E_INVALIDARG;
  if (!can_write()) return TS_E_NOLOCK;
  const LONG size = static_cast<LONG>(text_.size());
  if (start < 0 || start > end || end > size) return TS_E_INVALIDPOS;
  // A null text of length 0 deletes the range. The sink is not notified: the writer learns of the
  // edit from the change record.
  replace(start, end, std::wstring_view(text == nullptr ? L"" : text, length), change);
  return S_OK;
}

HRESULT TextStore::GetFormattedText(LONG, LONG, IDataObject**) { return E_NOTIMPL; }

HRESULT TextStore::GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) { return E_NOTIMPL; }

HRESULT TextStore::QueryInsertEmbedded(const GUID*, const FORMATETC*, BOOL* insertable) {
  if (insertable == nullptr) return E_INVALIDARG;
  *insertable = FALSE;
  return S_OK;
}

HRESULT TextStore::InsertEmbedded(DWORD, LONG, LONG, IDataObject*, TS_TEXTCHANGE*) {
  return E_NOTIMPL;
}

HRESULT TextStore::InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG length,
                                         LONG* start, LONG* end, TS_TEXTCHANGE* change) {
  if (text == nullptr && length != 0) return E_INVALIDARG;
  // The query comes before the write check because it changes nothing and a read lock is enough
  // for it.
  if ((flags & TS_IAS_QUERYONLY) != 0) {
    if (!can_read()) return TS_E_NOLOCK;
    if (start) *start = start_;
    if (end) *end = end_;
    // Wine's framework makes its range from the change record even for a
    // query, so the record names the selection too.
    if (change) *change = TS_TEXTCHANGE{start_, end_, end_};
    return S_OK;
  }
  if (!can_write()) return TS_E_NOLOCK;
  // Saved first, because replace may move the selection. Inserting 4 units over the selection 2..5
  // gives the change {2, 5, 6}, *start 2, *end 6 and the caret at 6.
  const LONG at = start_;
  replace(start_, end_, std::wstring_view(text == nullptr ? L"" : text, length), change);
  // The caret goes after the inserted text, as in an edit control.
  start_ = end_ = at + static_cast<LONG>(length);
  if (start) *start = at;
  if (end) *end = at + static_cast<LONG>(length);
  return S_OK;
}

HRESULT TextStore::InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*, TS_TEXTCHANGE*) {
  return E_NOTIMPL;
}

// The store has no attributes: requests for them succeed, and RetrieveRequestedAttrs then reports
// zero values.
HRESULT TextStore::RequestSupportedAttrs(DWORD, ULONG, const TS_ATTRID*) { return S_OK; }

HRESULT TextStore::RequestAttrsAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) { return S_OK; }

HRESULT TextStore::RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) {
  return S_OK;
}

// No attribute ever changes, so the search always runs to halt and finds nothing.
HRESULT TextStore::FindNextAttrTransition(LONG, LONG halt, ULONG, const TS_ATTRID*, DWORD,
                                          LONG* next, BOOL* found, LONG* found_offset) {
  if (next == nullptr || found == nullptr || found_offset == nullptr) return E_INVALIDARG;
  *next = halt;
  *found = FALSE;
  *found_offset = 0;
  return S_OK;
}

HRESULT TextStore::RetrieveRequestedAttrs(ULONG, TS_ATTRVAL*, ULONG* fetched) {
  if (fetched == nullptr) return E_INVALIDARG;
  *fetched = 0;
  return S_OK;
}

HRESULT TextStore::GetEndACP(LONG* end) {
  if (end == nullptr) return E_INVALIDARG;
  if (!can_read()) return TS_E_NOLOCK;
  *end = static_cast<LONG>(text_.size());
  return S_OK;
}

HRESULT TextStore::GetActiveView(TsViewCookie* view) {
  if (view == nullptr) return E_INVALIDARG;
  *view = kView;
  return S_OK;
}

HRESULT TextStore::GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG*) { return E_NOTIMPL; }

HRESULT TextStore::GetTextExt(TsViewCookie view, LONG start, LONG end, RECT* rect,
                              BOOL* clipped) {
  if (rect == nullptr || clipped == nullptr || view != kView) return E_INVALIDARG;
  if (!can_read()) return TS_E_NOLOCK;
  const LONG length = static_cast<LONG>(text_.size());
  if (start < 0 || start > end || end > length) return TS_E_INVALIDPOS;
  *rect = unit_rect(start, end);
  *clipped = FALSE;
  return S_OK;
}

HRESULT TextStore::GetScreenExt(TsViewCookie view, RECT* rect) {
  if (rect == nullptr || view != kView) return E_INVALIDARG;
  *rect = RECT{100, 200, 900, 220};
  return S_OK;
}

// Succeeds with a null window, as the store has none.
HRESULT TextStore::GetWnd(TsViewCookie view, HWND* window) {
  if (window == nullptr || view != kView) return E_INVALIDARG;
  *window = nullptr;
  return S_OK;
}

// Each unit is 10 wide and 20 high, on one line that starts at (100, 200). Units 3..5 span 130 to
// 150, and an empty range gives a rectangle of no width.
RECT TextStore::unit_rect(LONG start, LONG end) {
  return RECT{100 + 10 * start, 200, 100 + 10 * end, 220};
}

// Callers must have checked the range. The selection follows the edit: when 2..5 becomes 4 units,
// new_end is 6, a position at 2 stays, one at 4 lands on 6, and one at 7 moves to 8.
void TextStore::replace(LONG start, LONG end, std::wstring_view replacement,
                        TS_TEXTCHANGE* change) {
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement);
  const LONG new_end = start + static_cast<LONG>(replacement.size());
  const auto moved = [&](LONG position) {
    // This test comes first, so text inserted exactly at the caret leaves the caret in front of
    // it. type and InsertTextAtSelection therefore set the caret themselves.
    if (position <= start) return position;
    if (position >= end) return position + new_end - end;
    return new_end;
  };
  start_ = moved(start_);
  end_ = moved(end_);
  if (change) *change = TS_TEXTCHANGE{start, end, new_end};
}

void TextStore::tell_sink(const TS_TEXTCHANGE& change, bool selection_moved) {
  // Silent while a lock is held. Otherwise the sink hears of the text before the selection, so the
  // new positions fit the text it knows.
  if (sink_ == nullptr || lock_ != 0) return;
  (void)sink_->OnTextChange(0, &change);
  if (selection_moved) (void)sink_->OnSelectionChange();
}

void TextStore::type(std::wstring_view typed) {
  TS_TEXTCHANGE change{};
  const LONG at = start_;
  replace(start_, end_, typed, &change);
  start_ = end_ = at + static_cast<LONG>(typed.size());
  tell_sink(change, true);
}

void TextStore::backspace() {
  // With nothing before the caret and nothing selected there is no edit, and the sink is not told.
  // Otherwise the selection goes, or the one UTF-16 unit before the caret.
  if (start_ == end_ && start_ == 0) return;
  const LONG from = start_ == end_ ? start_ - 1 : start_;
  TS_TEXTCHANGE change{};
  replace(from, end_, L"", &change);
  start_ = end_ = from;
  tell_sink(change, true);
}

void TextStore::move_caret(LONG units) {
  const LONG length = static_cast<LONG>(text_.size());
  // Counts from the selection's end and collapses it: from 2..5, a move of -1 puts the caret at 4.
  // The sink is told even when the clamp leaves the caret where it was.
  const LONG caret = std::clamp(end_ + units, LONG{0}, length);
  start_ = end_ = caret;
  if (sink_ && lock_ == 0) (void)sink_->OnSelectionChange();
}

}  // namespace kiv::tsf::wine_host
