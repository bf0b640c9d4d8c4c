/*
 * Carries an EditAction from a request to a document's text. request_edit_session wraps the action
 * in a session and asks for a lock; DoEditSession empties the slot and picks a plan, which works
 * under the cookie it was given. The plans meet through ServiceState: run_update keeps the open
 * composition and caret rectangle there, and run_capture_selection stores the range that
 * run_insert_at_target later compares with the selection. What read() and write() return is let go
 * before each call into the document, since such a call may run a session that uses the state too.
 */
#include "tsf/src/edit_session.h"

#include <string_view>
#include <utility>

#include "core/src/base/utf.h"

namespace kiv::tsf {

namespace {

// The count passed on is in UTF-16 units, not bytes: "ক" is three bytes in `text` and one unit in
// the call.
HResult insert_text(DocumentContext& document, EditCookie cookie, std::string_view text) {
  const std::u16string units = core::utf8_to_utf16(text);
  return document.insert_at_selection(cookie, units.data(), static_cast<uint32_t>(units.size()));
}

HResult set_text(DocumentContext& document, EditCookie cookie, Composition* composition,
                 std::string_view text) {
  const std::u16string units = core::utf8_to_utf16(text);
  return document.set_composition_text(cookie, composition, units.data(),
                                       static_cast<uint32_t>(units.size()));
}

// Empties the state's slot before the document is touched, so a plan that fails later leaves no
// composition behind there and the next marked text starts a new one.
ComRef<Composition> take_composition(ServiceState& state) {
  return std::exchange(state.write()->composition, nullptr);
}

}  // namespace

EditSession* EditSession::create(Module& module, std::shared_ptr<ServiceState> state,
                                 ComRef<DocumentContext> document, EditAction action) {
  return new EditSession(module, std::move(state), std::move(document), std::move(action));
}

EditSession::EditSession(Module& module, std::shared_ptr<ServiceState> state,
                         ComRef<DocumentContext> document, EditAction action)
    : ComObject(module.marshaler()),
      module_(module),
      state_(std::move(state)),
      document_(std::move(document)),
      action_(std::move(action)) {}

void* EditSession::own_table(const Guid& iid) {
  return iid == kIidEditSession ? static_cast<ComEditSession*>(this) : nullptr;
}

HResult EditSession::DoEditSession(EditCookie cookie) {
  return com_boundary([&]() -> HResult {
    // Emptied before the plan runs, so a plan that fails also counts as ran() and is not asked for
    // again. A plain move would leave the optional engaged.
    std::optional<EditAction> action = std::exchange(action_, std::nullopt);
    if (!action) return kSOk;
    ServiceState& state = *state_;
    DocumentContext& document = *document_;
    if (const auto* update = std::get_if<UpdateAction>(&*action)) {
      return run_update(state, document, cookie, *update);
    }
    if (std::holds_alternative<ReadBeforeAction>(*action)) {
      return run_read_before(state, document, cookie);
    }
    if (std::holds_alternative<CaptureSelectionAction>(*action)) {
      return run_capture_selection(state, document, cookie);
    }
    // std::get throws for a type not tested above, so a new kind of action needs its own branch.
    // The foreground window is read when the session runs, not when it was requested.
    return run_insert_at_target(state, document, cookie, std::get<InsertAtTargetAction>(*action),
                                module_.platform().desktop->foreground_window());
  });
}

HResult request_edit_session(Module& module, const std::shared_ptr<ServiceState>& state,
                             DocumentContext& document, EditAction action, uint32_t flags) {
  const ClientId client = state->read()->client_id;
  ComRef<EditSession> session = ComRef<EditSession>::adopt(EditSession::create(
      module, state, ComRef<DocumentContext>::share(&document), std::move(action)));
  HResult session_result = kSOk;
  HResult hr = document.request_edit_session(client, static_cast<ComEditSession*>(session.get()),
                                             flags, &session_result);
  // Asking again after the action ran and failed would run nothing and
  // report success: only a lock that was refused is asked for again.
  if ((failed(hr) || failed(session_result)) && (flags & kEditSync) != 0 && !session->ran()) {
    // Cleared so that the first refusal is not returned if the second request leaves the result
    // unwritten.
    session_result = kSOk;
    hr = document.request_edit_session(client, static_cast<ComEditSession*>(session.get()),
                                       flags & ~kEditSync, &session_result);
  }
  return failed(hr) ? hr : session_result;
}

HResult run_update(ServiceState& state, DocumentContext& document, EditCookie cookie,
                   const UpdateAction& action) {
  HResult hr = kSOk;
  if (action.commit) {
    const ComRef<Composition> open = take_composition(state);
    if (open) {
      hr = set_text(document, cookie, open.get(), *action.commit);
      if (failed(hr)) return hr;
      hr = document.end_composition(cookie, open.get());
    } else {
      hr = insert_text(document, cookie, *action.commit);
    }
    if (failed(hr)) return hr;
  }
  if (action.tail) {
    hr = insert_text(document, cookie, *action.tail);
    if (failed(hr)) return hr;
  }
  if (action.marked.empty()) {
    // After a commit the slot is already empty and the plan stops here. Otherwise the text is
    // cleared first, because ending a composition leaves its text in the document.
    const ComRef<Composition> open = take_composition(state);
    if (!open) return kSOk;
    hr = set_text(document, cookie, open.get(), "");
    if (failed(hr)) return hr;
    hr = document.end_composition(cookie, open.get());
    return failed(hr) ? hr : kSOk;
  }

  ComRef<Composition> composition;
  ComRef<ComCompositionSink> sink;
  {
    auto fields = state.read();
    composition = fields->composition;
    sink = fields->composition_sink;
  }
  if (!composition) {
    Composition* started = nullptr;
    hr = document.start_composition(cookie, sink.get(), &started);
    if (failed(hr)) return hr;
    // The application refused a composition: nothing is written.
    if (started == nullptr) return kSOk;
    composition = ComRef<Composition>::adopt(started);
    // Holds whatever was in the slot until the block ends, so its release comes after the write
    // access is over.
    const ComRef<Composition> earlier = std::exchange(state.write()->composition, composition);
  }
  hr = set_text(document, cookie, composition.get(), action.marked);
  if (failed(hr)) return hr;
  Rect rect;
  // A missing rectangle is no failure: the text is already written, and caret_rect keeps its last
  // value.
  if (succeeded(document.composition_rect(cookie, composition.get(), &rect))) {
    state.write()->caret_rect = rect;
  }
  return kSOk;
}

HResult run_read_before(ServiceState& state, DocumentContext& document, EditCookie cookie) {
  // Cleared first, so a failed read leaves no value instead of old text, while an empty string
  // means nothing stands before the selection. The plan answers kSOk in both cases.
  state.write()->text_before.reset();
  char16_t buffer[kReadBeforeBuffer];
  uint32_t length = 0;
  const HResult hr =
      document.read_before_selection(cookie, kReadBeforeUnits, buffer, kReadBeforeBuffer, &length);
  // A larger count would make the view below run past the buffer.
  if (succeeded(hr) && length <= kReadBeforeBuffer) {
    state.write()->text_before = core::utf16_to_utf8(std::u16string_view(buffer, length));
  }
  return kSOk;
}

HResult run_capture_selection(ServiceState& state, DocumentContext& document, EditCookie cookie) {
  TextRange* range = nullptr;
  const HResult hr = document.selection(cookie, &range);
  if (failed(hr)) return hr;
  // A null range is stored too, which drops the earlier target and makes run_insert_at_target
  // write nothing; a failed call above keeps the earlier one.
  const ComRef<TextRange> earlier =
      std::exchange(state.write()->target_range, ComRef<TextRange>::adopt(range));
  return kSOk;
}

// Each mismatch answers kSOk without writing, so the result alone does not tell whether the text
// went in; dictation_inserted is set only after a successful write.
HResult run_insert_at_target(ServiceState& state, DocumentContext& document, EditCookie cookie,
                             const InsertAtTargetAction& action, WindowHandle foreground) {
  {
    auto fields = state.read();
    if (!fields->target_armed || fields->generation != action.generation ||
        fields->dictation_window != foreground) {
      return kSOk;
    }
  }
  TextRange* current = nullptr;
  HResult hr = document.selection(cookie, &current);
  if (failed(hr)) return hr;
  const ComRef<TextRange> selection = ComRef<TextRange>::adopt(current);
  const ComRef<TextRange> target = state.read()->target_range;
  if (!target || !selection) return kSOk;
  Bool same = 0;
  hr = document.same_range(cookie, target.get(), selection.get(), &same);
  if (failed(hr) || same == 0) return kSOk;
  hr = insert_text(document, cookie, action.text);
  if (failed(hr)) return hr;
  state.write()->dictation_inserted = true;
  return kSOk;
}

}  // namespace kiv::tsf
