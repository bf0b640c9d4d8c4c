/*
 * Plays the application's side of typing into a text service. step() sends a key through press()
 * or an action through act(), then pumps the focused document so that edit sessions left waiting
 * can run. press() offers the key to the service through the thread manager, and type_key()
 * handles what was not eaten. Both fill the re-sent key lists, with resent_seen_ marking how much
 * of the focused document's list was already told. state() gathers the result as values and
 * lines() turns those into text. activate() comes before the steps; the destructor deactivates a
 * service that is still active.
 */
#include "tsf/src/sim/sim_app.h"

#include <array>
#include <chrono>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <poll.h>
#endif

#include "candidate/src/clipboard_history_file.h"
#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf::sim {

namespace {

constexpr ClientId kClientId = 1;

// Tells chords from typing. The AltGr bit is not asked for, so a key whose modifiers are AltGr
// alone is still typed as text.
bool ctrl_or_alt(Modifiers modifiers) { return (modifiers & (core::kCtrl | core::kAltOrWin)) != 0; }

}  // namespace

// Puts the modifiers in one fixed order, then takes the name from the first of three tables that
// knows the key. A key in none of them keeps its number: 200 would read "VK200".
std::string key_name(uint16_t key, const KeyboardSnapshot& keyboard) {
  const Modifiers modifiers = modifier_state(keyboard);
  std::string name;
  if ((modifiers & core::kAltGr) != 0) name += "AltGr+";
  if ((modifiers & core::kCtrl) != 0) name += "Ctrl+";
  if ((modifiers & core::kAltOrWin) != 0) name += "Alt+";
  if ((modifiers & core::kShift) != 0) name += "Shift+";
  if (const core::SpecialKey* special = core::special_key_of_virtual_key(key)) {
    name += special->name;
  } else if (const core::TypingKey* typing = core::typing_key_of_virtual_key(key)) {
    name += typing->name;
  } else if (const VirtualKey* other = other_virtual_key(key)) {
    name += other->name;
  } else {
    name += "VK" + std::to_string(key);
  }
  return name;
}

// The first document belongs to the manager already, so it is shared; the second is fresh from
// create(), so its reference is adopted. The paste callback keeps a plain pointer to this object,
// which holds because SimApp cannot be copied.
SimApp::SimApp(ComRef<ComTextInputProcessorEx> service)
    : service_(std::move(service)),
      manager_(ComRef<SimThreadManager>::adopt(SimThreadManager::create())) {
  documents_[0] = ComRef<SimDocument>::share(manager_->document());
  documents_[1] = ComRef<SimDocument>::adopt(SimDocument::create());
  manager_->set_paste([this] { paste(); });
}

// The modifiers must be Ctrl exactly, so Ctrl+Shift+V is no edit chord. True means the chord was
// dealt with, even when it changed nothing, and keeps type_key() from logging it as an ordinary
// chord.
bool SimApp::edit_chord(uint16_t vk, Modifiers modifiers) {
  if (modifiers != core::kCtrl) return false;
  SimDocument& doc = document();
  if (vk == 'A') {
    doc.set_selection(Span{0, doc.units().size()});
    return true;
  }
  if (vk == 'C') {
    const Span sel = doc.selection_span();
    // With nothing selected the clipboard keeps what it has.
    if (sel.start == sel.end) return true;
    const std::string text = core::utf16_to_utf8(doc.units().substr(sel.start, sel.end - sel.start));
    manager_->clipboard().set_text(text);
    // The text is on the clipboard by now, so a history that cannot be written costs only a log
    // line and not the copy.
    if (user_folder_) {
      if (core::Status added = candidate::add_clipboard_history_text(*user_folder_, text); !added.ok()) {
        log_.push_back("the copy is not in the clipboard history: " + added.error().detail);
      }
    }
    log_.push_back("the application copies \"" + text + "\"");
    return true;
  }
  if (vk == 'V') {
    paste();
    return true;
  }
  return false;
}

// Without a window pump this is a plain sleep. With one, it polls the pump's descriptors until the
// deadline and dispatches after each poll, so the windows stay alive while time passes.
void SimApp::wait_real(std::chrono::steady_clock::duration wait) {
  SimWindowPump* pump = manager_->window_pump();
#ifdef _WIN32
  pump = nullptr;  // the library's windows are Windows' own there
#endif
  if (!pump) {
    std::this_thread::sleep_for(wait);
    return;
  }
#ifndef _WIN32
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Rounded up, so that a rest of 0.3 ms is still polled as 1 ms; rounded down it would be 0 and
    // end the wait before its time.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    std::array<int32_t, 8> fds{};
    // Capped at the array size, so a pump that reports more descriptors than fit cannot lead the
    // loop past the arrays.
    const uint32_t count = std::min<uint32_t>(pump->fds(fds.data(), fds.size()), fds.size());
    std::array<pollfd, 8> polled{};
    for (uint32_t i = 0; i < count; ++i) polled[i] = {fds[i], POLLIN, 0};
    const int32_t timeout = pump->timeout_ms();
    // A negative timeout means the pump has no deadline of its own. With 500 ms left, a timeout of
    // -1 polls for up to 500 ms and one of 16 for up to 16.
    const int limit = int(timeout < 0 ? left.count() : std::min<int64_t>(timeout, left.count()));
    (void)::poll(polled.data(), count, limit);
    // Runs after a timeout too, not only when a descriptor is ready, so work that the pump's own
    // timeout announced gets its turn.
    pump->dispatch();
  }
#endif
}

// Serves both Ctrl+V and the callback given to the manager. It refuses while the clipboard is
// open, so whoever places blocks has to close it before asking for a paste.
void SimApp::paste() {
  const SimClipboard& clipboard = manager_->clipboard();
  if (clipboard.is_open()) {
    log_.push_back("the application cannot paste: the clipboard is open");
    return;
  }
  const std::optional<std::string> text = clipboard.paste_text();
  if (!text) {
    log_.push_back("the application has nothing to paste");
    return;
  }
  document().type(*text);
  log_.push_back("the application pastes " + *text);
}

SimApp::~SimApp() {
  if (active_) (void)deactivate();
}

HResult SimApp::activate() {
  const HResult hr =
      service_->ActivateEx(static_cast<ThreadManager*>(manager_.get()), kClientId, 0);
  active_ = succeeded(hr);
  return hr;
}

// The flag is cleared before the call, so the destructor does not deactivate a second time,
// whatever the service answers.
HResult SimApp::deactivate() {
  active_ = false;
  return service_->Deactivate();
}

void SimApp::set_application(const std::string& name) {
  manager_->set_executable("/usr/bin/" + name);
}

// A chord never becomes text: it is an edit chord or just a log line. Other keys are typed as
// their character or, for special keys, handed to apply_key().
void SimApp::type_key(const SimKey& key) {
  const KeyCode code = key_from_virtual_key(key.vk, key.keyboard);
  const Modifiers modifiers = modifier_state(key.keyboard);
  if (ctrl_or_alt(modifiers)) {
    if (!edit_chord(key.vk, modifiers)) log_.push_back("the application gets " + key_name(key.vk, key.keyboard));
    return;
  }
  // apply_key() has no case for the space key, so it is typed here ahead of the special-key test.
  if (code == core::kKeySpace) {
    document().type(" ");
  } else if (!core::is_special_key(code)) {
    std::string text;
    core::append_utf8(text, code);
    document().type(text);
  } else {
    document().apply_key(key.vk);
  }
}

// The key's modifiers are set on the manager before the service is asked and reset to an empty
// snapshot at the end, so they do not last into the next step.
SimApp::Outcome SimApp::press(const SimKey& key) {
  Outcome outcome;
  manager_->set_keyboard(key.keyboard);
  outcome.hr = manager_->test_key_down(key.vk, &outcome.eaten);
  // key_down() writes eaten again, so a service that claimed the key in the test can still let it
  // through, and the application then types it. After a failure the key is not typed.
  if (succeeded(outcome.hr) && outcome.eaten) {
    outcome.hr = manager_->key_down(key.vk, &outcome.eaten);
  }
  if (succeeded(outcome.hr) && !outcome.eaten) type_key(key);
  const std::vector<uint16_t>& sent = document().resent_keys();
  resent_.clear();
  // The document's list keeps growing, so only the part past the mark is new: with 3 seen and 5 in
  // the list, entries 3 and 4 are reported.
  for (size_t i = resent_seen_; i < sent.size(); ++i) resent_.push_back(sent[i]);
  resent_seen_ = sent.size();
  resent_names_.clear();
  // The document records bare key codes, so the names borrow the modifiers of the key just
  // pressed.
  for (uint16_t vk : resent_) resent_names_.push_back(key_name(vk, key.keyboard));
  manager_->set_keyboard(KeyboardSnapshot{});
  return outcome;
}

SimApp::Outcome SimApp::act(const SimAction& action) {
  Outcome outcome;
  resent_.clear();
  resent_names_.clear();
  using Kind = SimAction::Kind;
  switch (action.kind) {
    case Kind::kClick: {
      // Under --window the library's own windows are on screen: the click
      // goes to their hit test; else to the text pop-up.
      const ui::ClickAction& c = action.click;
      SimWindowPump* pump = manager_->window_pump();
      const bool clicked = pump ? pump->click(c.tag, c.small, c.index) != 0 : manager_->popups().click(c);
      if (!clicked) outcome.note = "nothing there to click";
      break;
    }
    case Kind::kEndComposition:
      document().end_compositions_by_application();
      break;
    case Kind::kMoveFocus: {
      focused_ = 1 - focused_;
      outcome.hr = manager_->move_focus(documents_[focused_].get());
      // The mark counts entries of one document's list. Moving it to the end of the newly focused
      // one keeps old entries from being told as new.
      resent_seen_ = document().resent_keys().size();
      break;
    }
    case Kind::kFrontOther:
      // Set on both documents, so moving the focus does not change which window is in front.
      for (auto& doc : documents_) doc->set_foreground(kOtherWindow);
      break;
    case Kind::kFrontMine:
      for (auto& doc : documents_) doc->set_foreground(SimDocument::kOwnWindow);
      break;
    case Kind::kSaveClipboard: {
      const core::Status saved = manager_->clipboard().save(action.folder);
      outcome.note = saved.ok() ? "the clipboard is saved in " + action.folder : saved.error().detail;
      break;
    }
    case Kind::kWait: {
      SimTimers& timers = manager_->timers();
      const auto until = timers.now() + std::chrono::milliseconds(action.wait_ms);
      // Goes from timer to timer instead of waiting in one go. For a wait of 100 ms with timers
      // due at 30 and 80, it waits 30, 50 and then 20. The next due time is asked for anew each
      // round, so a timer started by another one still runs if it falls within the wait.
      for (;;) {
        timers.run_due();
        const auto next = timers.next_due();
        if (!next || *next > until) break;
        if (*next > timers.now()) waiter_(*next - timers.now());
      }
      if (until > timers.now()) waiter_(until - timers.now());
      // A real wait can last longer than asked, so timers that came due during the last stretch
      // run here.
      timers.run_due();
      break;
    }
  }
  return outcome;
}

SimApp::Outcome SimApp::step(const SimStep& step) {
  // The outcome is taken before the pump, so what a waiting session does shows in the document but
  // not in the outcome.
  const Outcome outcome = std::holds_alternative<SimKey>(step) ? press(std::get<SimKey>(step))
                                                               : act(std::get<SimAction>(step));
  // Back in its message loop, the application grants the sessions that wait.
  document().pump();
  return outcome;
}

std::string SimApp::document_line() const {
  const SimDocument& doc = *manager_->document();
  const std::u16string& units = doc.units();
  const std::optional<Span> composition = doc.composition();
  const Span selection = doc.selection_span();
  std::u16string out;
  // Runs one past the last unit, so marks at the very end are written too. At one position the
  // order is closing bracket, caret, opening bracket: a composition over "ab" with the caret after
  // it gives "[ab]|". An empty composition gets no brackets, and of a selection only the end is
  // marked.
  for (size_t i = 0; i <= units.size(); ++i) {
    if (composition && composition->end == i && composition->start != composition->end) out += u']';
    if (selection.end == i) out += u'|';
    if (composition && composition->start == i && composition->start != composition->end) {
      out += u'[';
    }
    if (i < units.size()) out += units[i] == u'\n' ? u'\u21b5' : units[i];
  }
  return core::utf16_to_utf8(out);
}

std::string SimApp::popup_line() const {
  const SimPopups& popups = manager_->popups();
  if (!popups.candidates_shown()) return "-";
  return popups.candidates()->title + ": " + shown_rows(*popups.candidates());
}

std::string SimApp::resent_line() const {
  std::string out;
  for (const std::string& name : resent_names_) out += (out.empty() ? "" : " ") + name;
  return out;
}

SimApp::State SimApp::state() const {
  State state;
  state.document = focused_ + 1;
  state.text = document_line();
  state.other_in_front = manager_->document()->foreground_window() != SimDocument::kOwnWindow;
  state.popups = manager_->popups().lines();
  state.resent = resent_line();
  state.started = manager_->started_programs();
  state.log = log_;
  return state;
}

std::vector<std::string> SimApp::lines() const {
  State state = this->state();
  std::vector<std::string> out;
  out.push_back("document " + std::to_string(state.document) + ": " + state.text);
  if (state.other_in_front) out.push_back("(another window is in front)");
  for (std::string& line : state.popups) out.push_back(std::move(line));
  if (!state.resent.empty()) out.push_back("re-sent: " + state.resent);
  for (const std::string& program : state.started) out.push_back("started: " + program);
  // Capped by the log's size, so the unsigned subtraction below cannot wrap. A log of 5 entries is
  // shown from entry 2.
  const size_t shown = state.log.size() < 3 ? state.log.size() : 3;
  for (size_t i = state.log.size() - shown; i < state.log.size(); ++i) out.push_back(state.log[i]);
  return out;
}

}  // namespace kiv::tsf::sim
