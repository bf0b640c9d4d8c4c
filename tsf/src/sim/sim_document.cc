/*
 * Keeps a text in memory as UTF-16 units and lets a text service edit it under the framework's
 * locking rules. request_edit_session() runs a session now or queues it for pump(); run_session()
 * holds the lock and issues the cookie that the service's editing calls check. Text changes go
 * through replace(), which also moves the selection, the open compositions and the live ranges.
 * The application's own calls, such as type() and apply_key(), take no lock. Compositions and
 * ranges hold a reference to the document, which lists them by plain pointer until they take
 * themselves out.
 */
#include "tsf/src/sim/sim_document.h"

#include <algorithm>

#include "core/src/base/utf.h"
#include "tsf/src/com_object.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf::sim {

namespace {

// A small COM object of the document that holds one reference to it, so
// the document outlives its compositions and ranges.
template <class Table, const Guid& kIid>
class DocumentPart : public SingleTableObject<Table, kIid> {
 public:
  explicit DocumentPart(SimDocument* document) : document_(ComRef<SimDocument>::share(document)) {}

 protected:
  ComRef<SimDocument> document_;
};

constexpr Guid kIidSimComposition = {
    0x650698F3, 0xB478, 0x45FB, {0x9E, 0x50, 0xFE, 0x1C, 0x44, 0x35, 0x87, 0x9C}};
constexpr Guid kIidSimRange = {
    0xB69B958D, 0x1262, 0x4D9C, {0xBC, 0xDE, 0x90, 0xA6, 0xD5, 0x7F, 0x00, 0xC9}};

// Where a position goes when `span` becomes `inserted` units long: one
// before it stays, one after it moves with the text; inside the replaced
// text a start goes to its beginning and an end to its new end. A start at
// the place of an insertion moves after it, an end stays before it.
size_t follow(size_t position, Span span, size_t inserted, bool is_end) {
  // For example, with units 2 to 5 replaced by one unit, position 7 moves to 5, while position 3
  // becomes 2 as a start and 3 as an end. With four units inserted at 2, a start at 2 moves to 6
  // and an end at 2 stays.
  if (position < span.start || (position == span.start && is_end)) return position;
  if (position >= span.end) return position - (span.end - span.start) + inserted;
  return is_end ? span.start + inserted : span.start;
}

}  // namespace

// A composition in the document's text. Its span follows edits only while it is in the document's
// list; ending it takes it off, though the service may hold the object for longer.
class SimDocument::SimComposition final : public DocumentPart<Composition, kIidSimComposition> {
 public:
  SimComposition(SimDocument* document, Span place, ComCompositionSink* listener)
      : DocumentPart(document), span(place), sink(ComRef<ComCompositionSink>::share(listener)) {
    document->compositions_.push_back(this);
  }
  ~SimComposition() override { end(); }

  // Stops following the text and lets the sink go.
  void end() {
    // May run twice, once when the composition is ended and again from the destructor; the second
    // time there is nothing to remove. Once off the list, the composition is unknown to
    // own_composition(), and calls that name it get kEInvalidArg.
    auto& list = document_->compositions_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    sink.reset();
    ended = true;
  }

  Span span;
  ComRef<ComCompositionSink> sink;
  bool ended = false;
};

// A place in the text that replace() keeps up to date for as long as the object lives, so a range
// taken before an edit still marks the same text afterwards.
class SimDocument::SimRange final : public DocumentPart<TextRange, kIidSimRange> {
 public:
  SimRange(SimDocument* document, Span place) : DocumentPart(document), span(place) {
    document->ranges_.push_back(this);
  }
  ~SimRange() override {
    auto& list = document_->ranges_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  Span span;
};

SimDocument* SimDocument::create() { return new SimDocument(); }

SimDocument::~SimDocument() = default;

HResult SimDocument::QueryInterface(const Guid* iid, void** out) {
  if (iid == nullptr || out == nullptr) return kEPointer;
  if (*iid == kIidUnknown || *iid == kIidDocumentContext) {
    *out = static_cast<DocumentContext*>(this);
    AddRef();
    return kSOk;
  }
  *out = nullptr;
  return kENoInterface;
}

uint32_t SimDocument::AddRef() { return ++count_; }

uint32_t SimDocument::Release() {
  // The count is copied because the object, and count_ with it, is gone after the delete.
  const uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

// Answers twice: the return value says whether the request was accepted, session_result what the
// session returned or why it did not run yet. A caller has to check both.
HResult SimDocument::request_edit_session(ClientId, ComEditSession* session, uint32_t flags,
                                          HResult* session_result) {
  if (session == nullptr || session_result == nullptr) return kEInvalidArg;
  // Recorded before the policy is applied, so refused requests are listed too.
  requests_.push_back(flags);
  if (policy_ == LockPolicy::kRefuseAll) return kEFail;
  const bool sync = (flags & kEditSync) != 0;
  if (sync) {
    // A synchronous session cannot wait, so under a held lock it is turned down through
    // session_result while the call itself succeeds.
    if (locked_ || policy_ == LockPolicy::kRefuseSync) {
      *session_result = kTfESynchronous;
      return kSOk;
    }
    *session_result = run_session(session, flags);
    return kSOk;
  }
  if (locked_ || policy_ != LockPolicy::kGranted) {
    // The queue holds its own reference, so the caller may release the session before pump() gets
    // to it.
    queue_.push_back({ComRef<ComEditSession>::share(session), flags});
    *session_result = kTfSAsync;
    return kSOk;
  }
  *session_result = run_session(session, flags);
  return kSOk;
}

// Runs waiting sessions in the order they were asked for, including those queued meanwhile, and
// returns how many ran. Called from inside a session it does nothing, because the lock is held.
size_t SimDocument::pump() {
  size_t ran = 0;
  while (!queue_.empty() && !locked_) {
    // Taken out of the queue before it runs, because the session may itself queue another and so
    // change the vector.
    Waiting next = std::move(queue_.front());
    queue_.erase(queue_.begin());
    (void)run_session(next.session.get(), next.flags);
    ++ran;
  }
  return ran;
}

HResult SimDocument::run_session(ComEditSession* session, uint32_t flags) {
  locked_ = true;
  // Compared with the whole mask; a test for any common bit would give write access to a request
  // that sets only part of it.
  write_lock_ = (flags & kEditReadWrite) == kEditReadWrite;
  // Each session gets a new number, so a cookie kept from an earlier session is refused even while
  // a later one holds the lock.
  const EditCookie cookie = ++cookie_;
  const HResult hr = session->DoEditSession(cookie);
  locked_ = false;
  write_lock_ = false;
  return hr;
}

HResult SimDocument::check_lock(EditCookie cookie, bool write) const {
  if (!locked_ || cookie != cookie_ || (write && !write_lock_)) return kTfENoLock;
  return kSOk;
}

SimDocument::SimComposition* SimDocument::own_composition(Composition* composition) const {
  // Only compares addresses and does not touch the object passed in, so a null, foreign or already
  // ended composition simply is not found.
  for (SimComposition* own : compositions_) {
    if (static_cast<Composition*>(own) == composition) return own;
  }
  return nullptr;
}

SimDocument::SimRange* SimDocument::own_range(TextRange* range) const {
  for (SimRange* own : ranges_) {
    if (static_cast<TextRange*>(own) == range) return own;
  }
  return nullptr;
}

void SimDocument::replace(Span span, std::u16string_view text) {
  text_.replace(span.start, span.end - span.start, text);
  const size_t n = text.size();
  // An empty span is one place and moves as a start.
  auto move = [&](Span& s) {
    const size_t start = follow(s.start, span, n, false);
    // Moved separately, the two ends of an empty span would cross: with two units inserted at 3,
    // the span 3 to 3 would get start 5 and end 3.
    s = Span{start, s.start == s.end ? start : follow(s.end, span, n, true)};
  };
  move(selection_);
  for (SimComposition* composition : compositions_) move(composition->span);
  for (SimRange* range : ranges_) move(range->span);
}

HResult SimDocument::read_before_selection(EditCookie cookie, uint32_t max_units, char16_t* buffer,
                                           uint32_t capacity, uint32_t* length) {
  if (const HResult hr = check_lock(cookie, false); failed(hr)) return hr;
  if (buffer == nullptr || length == nullptr) return kEInvalidArg;
  const size_t end = selection_.start;
  // Limited by what is there, so the unsigned subtraction cannot wrap: with the selection at 3 and
  // 10 units asked for, reading starts at 0.
  const size_t start = end - std::min<size_t>(end, max_units);
  const size_t count = std::min<size_t>(end - start, capacity);
  std::copy_n(text_.data() + start, count, buffer);
  *length = static_cast<uint32_t>(count);
  return kSOk;
}

HResult SimDocument::start_composition(EditCookie cookie, ComCompositionSink* sink,
                                       Composition** out) {
  if (const HResult hr = check_lock(cookie, true); failed(hr)) return hr;
  if (out == nullptr) return kEInvalidArg;
  *out = nullptr;
  // A refused composition is a success with a null result, so the caller must look at the pointer
  // as well as the return value.
  if (refuse_compositions_) return kSOk;
  *out = new SimComposition(this, selection_, sink);
  return kSOk;
}

HResult SimDocument::set_composition_text(EditCookie cookie, Composition* composition,
                                          const char16_t* text, uint32_t length) {
  if (const HResult hr = check_lock(cookie, true); failed(hr)) return hr;
  SimComposition* own = own_composition(composition);
  if (own == nullptr || (text == nullptr && length != 0)) return kEInvalidArg;
  // Copied first, because replace() moves the composition's own span along with the others.
  const Span old = own->span;
  replace(old, std::u16string_view(text, length));
  // Set again by hand, since replace() pushes an empty span past the new text: a composition still
  // empty at 4 that gets "abc" would land at 7 to 7 and not cover 4 to 7.
  own->span = Span{old.start, old.start + length};
  selection_ = Span{own->span.end, own->span.end};
  return kSOk;
}

HResult SimDocument::end_composition(EditCookie cookie, Composition* composition) {
  if (const HResult hr = check_lock(cookie, true); failed(hr)) return hr;
  SimComposition* own = own_composition(composition);
  if (own == nullptr) return kEInvalidArg;
  // The composed text stays in the document, and the sink is not called; it hears only of endings
  // the application causes.
  own->end();
  return kSOk;
}

HResult SimDocument::composition_rect(EditCookie cookie, Composition* composition, Rect* out) {
  if (const HResult hr = check_lock(cookie, false); failed(hr)) return hr;
  SimComposition* own = own_composition(composition);
  if (own == nullptr || out == nullptr) return kEInvalidArg;
  if (refuse_rectangles_) return kEFail;
  *out = grid_rect(own->span);
  return kSOk;
}

HResult SimDocument::insert_at_selection(EditCookie cookie, const char16_t* text, uint32_t length) {
  if (const HResult hr = check_lock(cookie, true); failed(hr)) return hr;
  if (text == nullptr && length != 0) return kEInvalidArg;
  // Read before replace() moves the selection. Replacing 3 to 6 with two units would leave 3 to 5
  // selected, so the selection is then collapsed to the caret at 5.
  const size_t start = selection_.start;
  replace(selection_, std::u16string_view(text, length));
  selection_ = Span{start + length, start + length};
  return kSOk;
}

HResult SimDocument::selection(EditCookie cookie, TextRange** out) {
  if (const HResult hr = check_lock(cookie, false); failed(hr)) return hr;
  // The new range belongs to the caller, who releases it; until then it follows the text.
  if (out == nullptr) return kEInvalidArg;
  *out = new SimRange(this, selection_);
  return kSOk;
}

HResult SimDocument::same_range(EditCookie cookie, TextRange* a, TextRange* b, Bool* same) {
  if (const HResult hr = check_lock(cookie, false); failed(hr)) return hr;
  if (same == nullptr) return kEInvalidArg;
  // Two different objects are the same range when their spans are equal. A null or foreign range
  // makes the answer false, not an error.
  const SimRange* first = own_range(a);
  const SimRange* second = own_range(b);
  *same = first != nullptr && second != nullptr && first->span == second->span;
  return kSOk;
}

void SimDocument::end_compositions_by_application() {
  // Copies, because each sink may release its composition.
  std::vector<ComRef<Composition>> open;
  for (SimComposition* composition : compositions_) {
    open.push_back(ComRef<Composition>::share(composition));
  }
  for (const ComRef<Composition>& composition : open) {
    auto* own = static_cast<SimComposition*>(composition.get());
    // end() lets the composition's sink go, so a reference is taken first to be able to call it.
    const ComRef<ComCompositionSink> sink = own->sink;
    // Ended before the sink is told, so a sink that looks at the document no longer finds this
    // composition open.
    own->end();
    if (sink) (void)sink->OnCompositionTerminated(0, composition.get());
  }
}

// Applies the keys straight to the text without offering them to the service again. Key releases
// are skipped but count in the result, which is the number of inputs given.
uint32_t SimDocument::send_input(std::span<const KeyInput> inputs) {
  for (const KeyInput& input : inputs) {
    if ((input.flags & kKeyEventKeyUp) != 0) continue;
    resent_keys_.push_back(input.vk);
    apply_key(input.vk);
  }
  return static_cast<uint32_t>(inputs.size());
}

void SimDocument::apply_key(uint16_t key) {
  const Span sel = selection_;
  // The start of the caret's line, for Home. In "ab\ncd" with the caret at 4, the search back from
  // 3 finds the newline at 2 and gives 3. A caret at 0 is handled apart, because 0 - 1 would wrap
  // and search the whole text.
  const size_t line_start = sel.start == 0 ? 0 : [&] {
    const size_t newline = text_.rfind(u'\n', sel.start - 1);
    return newline == std::u16string::npos ? size_t{0} : newline + 1;
  }();
  switch (key) {
    case vk::kBack:
      // A selection is removed as a whole; otherwise one unit before the caret goes, and at the
      // start of the text nothing happens.
      if (sel.start != sel.end) {
        replace(sel, u"");
      } else if (sel.start > 0) {
        replace(Span{sel.start - 1, sel.start}, u"");
      }
      break;
    case vk::kDelete:
      if (sel.start != sel.end) {
        replace(sel, u"");
      } else if (sel.end < text_.size()) {
        replace(Span{sel.end, sel.end + 1}, u"");
      }
      break;
    case vk::kReturn:
      type("\n");
      break;
    case vk::kTab:
      type("\t");
      break;
    case vk::kLeft: {
      // With a selection, the arrow only collapses it to its near side; without one, the caret
      // moves one unit and stops at the edge of the text.
      const size_t to = sel.start != sel.end ? sel.start : (sel.start > 0 ? sel.start - 1 : 0);
      selection_ = Span{to, to};
      break;
    }
    case vk::kRight: {
      const size_t to = sel.start != sel.end ? sel.end : std::min(sel.end + 1, text_.size());
      selection_ = Span{to, to};
      break;
    }
    case vk::kHome:
      selection_ = Span{line_start, line_start};
      break;
    case vk::kEnd: {
      const size_t newline = text_.find(u'\n', sel.end);
      const size_t to = newline == std::u16string::npos ? text_.size() : newline;
      selection_ = Span{to, to};
      break;
    }
    default:
      break;
  }
}

void SimDocument::type(std::string_view text) {
  const std::u16string units = core::utf8_to_utf16(text);
  const size_t start = selection_.start;
  replace(selection_, units);
  selection_ = Span{start + units.size(), start + units.size()};
}

void SimDocument::set_text(std::string_view text) {
  // Goes through replace(), so open compositions and ranges stay within the new text: one at 2 to
  // 4 in six units becomes 0 to 3 when three units take their place.
  replace(Span{0, text_.size()}, core::utf8_to_utf16(text));
  selection_ = Span{text_.size(), text_.size()};
}

void SimDocument::set_selection(Span selection) {
  // The end is limited to the text first and the start then to that end, so the stored span is
  // ordered and in range: 5 to 3 in a long text becomes 3 to 3.
  const size_t end = std::min(selection.end, text_.size());
  selection_ = Span{std::min(selection.start, end), end};
}

std::string SimDocument::text() const { return core::utf16_to_utf8(text_); }

std::optional<Span> SimDocument::composition() const {
  if (compositions_.empty()) return std::nullopt;
  // With several open, this is the one started first, since new ones are added at the back.
  return compositions_.front()->span;
}

std::string SimDocument::composition_text() const {
  const std::optional<Span> span = composition();
  if (!span) return {};
  return core::utf16_to_utf8(
      std::u16string_view(text_).substr(span->start, span->end - span->start));
}

Rect SimDocument::grid_rect(Span span) const {
  const auto place = [&](size_t position) {
    position = std::min(position, text_.size());
    const auto begin = text_.begin();
    const auto line = std::count(begin, begin + static_cast<std::ptrdiff_t>(position), u'\n');
    const size_t newline = position == 0 ? std::u16string::npos : text_.rfind(u'\n', position - 1);
    const size_t column = newline == std::u16string::npos ? position : position - newline - 1;
    return std::pair{static_cast<int32_t>(line), static_cast<int32_t>(column)};
  };
  const auto [line, start_column] = place(span.start);
  const auto [end_line, end_column] = place(span.end);
  // A span that runs on to another line gets a rectangle of no width at its start, because its end
  // column belongs to a different line.
  const int32_t last_column = end_line == line ? end_column : start_column;
  return Rect{kOriginX + start_column * kCellWidth, kOriginY + line * kCellHeight,
              kOriginX + last_column * kCellWidth, kOriginY + (line + 1) * kCellHeight};
}

}  // namespace kiv::tsf::sim
