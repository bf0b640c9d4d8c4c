/*
 * Plays the text framework for one client. A service advises its sinks here, and the driving
 * program then calls test_key_down, key_down and move_focus, which pass the event to the advised
 * sink and hand its result back. The same object answers the service's questions as its host:
 * focus, clipboard, pop-ups and re-sent keys. There is one slot for each kind of sink, and the
 * focused document may be missing, so most paths first check for an absent sink or document.
 */
#include "tsf/src/sim/sim_thread_manager.h"

#include <cstring>

#include "tsf/src/virtual_keys.h"

namespace kiv::tsf::sim {

namespace {

// TF_E_NOOBJECT, CONNECT_E_NOCONNECTION and CONNECT_E_ADVISELIMIT, as the
// framework answers.
constexpr HResult kNoObject = static_cast<HResult>(0x80040206);
constexpr HResult kNoConnection = static_cast<HResult>(0x80040200);
constexpr HResult kAdviseLimit = static_cast<HResult>(0x80040201);

}  // namespace

SimThreadManager* SimThreadManager::create() { return new SimThreadManager(); }

SimThreadManager::SimThreadManager()
    : document_(ComRef<SimDocument>::adopt(SimDocument::create())),
      timers_(core::system_monotonic_clock()) {}

HResult SimThreadManager::QueryInterface(const Guid* iid, void** out) {
  if (iid == nullptr || out == nullptr) return kEPointer;
  // Both bases are COM interfaces with their own addresses, so each answer casts to the base that
  // was asked for. Unknown goes through ThreadManager every time, because COM expects one stable
  // identity pointer per object.
  if (*iid == kIidUnknown || *iid == kIidThreadManager) {
    *out = static_cast<ThreadManager*>(this);
  } else if (*iid == kIidSimHost) {
    *out = static_cast<SimHost*>(this);
  } else {
    *out = nullptr;
    return kENoInterface;
  }
  AddRef();
  return kSOk;
}

uint32_t SimThreadManager::Release() {
  // The count is copied first, since count_ is gone once the object deletes itself.
  const uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

HResult SimThreadManager::advise_key_event_sink(ClientId client, ComKeyEventSink* sink, Bool) {
  if (sink == nullptr) return kEInvalidArg;
  // One key sink per client: a second one is refused, as the framework does.
  if (key_sink_) return kAdviseLimit;
  key_sink_ = ComRef<ComKeyEventSink>::share(sink);
  client_id_ = client;
  return kSOk;
}

HResult SimThreadManager::unadvise_key_event_sink(ClientId client) {
  // client_id_ keeps its value after an unadvise, so the sink itself must be checked as well as
  // the client.
  if (!key_sink_ || client != client_id_) return kNoConnection;
  key_sink_.reset();
  return kSOk;
}

HResult SimThreadManager::advise_thread_mgr_event_sink(ComThreadMgrEventSink* sink,
                                                       uint32_t* cookie) {
  if (sink == nullptr || cookie == nullptr) return kEInvalidArg;
  if (thread_sink_) return kAdviseLimit;
  thread_sink_ = ComRef<ComThreadMgrEventSink>::share(sink);
  // Cookies are not reused: after advise, unadvise and advise again the sink holds cookie 2, and
  // an unadvise with the old 1 gets kNoConnection.
  sink_cookie_ = next_cookie_++;
  *cookie = sink_cookie_;
  return kSOk;
}

HResult SimThreadManager::unadvise_sink(uint32_t cookie) {
  if (!thread_sink_ || cookie != sink_cookie_) return kNoConnection;
  thread_sink_.reset();
  return kSOk;
}

HResult SimThreadManager::focused_context(DocumentContext** out) {
  // The caller receives a reference of its own and must release it. Without a focused document the
  // result is null together with kNoObject.
  if (out == nullptr) return kEInvalidArg;
  *out = document_ ? ComRef<DocumentContext>::share(document_.get()).detach() : nullptr;
  return document_ ? kSOk : kNoObject;
}

uint64_t SimThreadManager::foreground_window() {
  return document_ ? document_->foreground_window() : 0;
}

uint32_t SimThreadManager::send_input(const KeyInput* inputs, uint32_t count) {
  if (!document_ || inputs == nullptr) return 0;
  // A Ctrl+V among the inputs is the application's paste; the rest go to
  // the document as keys.
  bool control = false;
  // Ctrl is tracked within this call alone. Ctrl down, V down, V up, Ctrl up runs the paste once,
  // sends the document nothing and still returns 4, because swallowed inputs count as sent.
  std::vector<KeyInput> keys;
  for (uint32_t i = 0; i < count; ++i) {
    const KeyInput& input = inputs[i];
    const bool up = (input.flags & kKeyEventKeyUp) != 0;
    if (input.vk == vk::kControl) {
      control = !up;
    } else if (input.vk == 'V' && control) {
      if (!up && paste_) paste_();
    } else {
      keys.push_back(input);
    }
  }
  if (!keys.empty()) (void)document_->send_input(keys);
  return count;
}

uint32_t SimThreadManager::executable_path(char* buffer, uint32_t capacity) {
  // The length comes back even when nothing was copied, so a caller can ask with a null buffer
  // first. The default path has 16 bytes: a capacity of 15 leaves the buffer untouched and returns
  // 16.
  const auto length = static_cast<uint32_t>(executable_.size());
  if (buffer != nullptr && capacity >= length) std::memcpy(buffer, executable_.data(), length);
  return length;
}

Bool SimThreadManager::clipboard_text(char* buffer, uint32_t capacity, uint32_t* size) {
  const std::optional<std::u16string> text = clipboard_.text();
  if (!text) return 0;
  const std::string bytes = core::utf16le_bytes(*text);
  // The size is in bytes of UTF-16, so "ab" gives 4. A buffer that is too small stays unwritten
  // while the answer is still 1; callers compare their capacity with the size.
  if (size != nullptr) *size = static_cast<uint32_t>(bytes.size());
  if (buffer != nullptr && capacity >= bytes.size()) std::memcpy(buffer, bytes.data(), bytes.size());
  return 1;
}

void SimThreadManager::show_candidates(const SimCandidateView* view, SimClickSink* clicks) {
  if (view != nullptr) popups_.show_candidates(*view, clicks);
}

void SimThreadManager::show_extras_panel(const SimPanelView* view, SimClickSink* clicks) {
  if (view != nullptr) popups_.show_panel(*view, clicks);
}

Bool SimThreadManager::start_program(SimText program, const SimText* args, uint32_t count) {
  // Nothing is run; the request is only recorded as one line, and a null args leaves the program's
  // name alone.
  std::string line = sim_text(program);
  for (uint32_t i = 0; args != nullptr && i < count; ++i) line += " " + sim_text(args[i]);
  started_.push_back(std::move(line));
  return 1;
}

HResult SimThreadManager::test_key_down(uint16_t vk, bool* eaten) {
  *eaten = false;
  if (!key_sink_) return kSOk;
  Bool answer = 0;
  // The answer counts only if the sink's call succeeded, so a failing sink never eats the key.
  const HResult hr = key_sink_->OnTestKeyDown(document_.get(), vk, 0, &answer);
  *eaten = succeeded(hr) && answer != 0;
  return hr;
}

HResult SimThreadManager::key_down(uint16_t vk, bool* eaten) {
  *eaten = false;
  if (!key_sink_) return kSOk;
  Bool answer = 0;
  const HResult hr = key_sink_->OnKeyDown(document_.get(), vk, 0, &answer);
  *eaten = succeeded(hr) && answer != 0;
  return hr;
}

HResult SimThreadManager::move_focus(SimDocument* document) {
  // The old document is held here until the sink has returned, and document_ changes first, so a
  // sink that asks for the focused context during OnSetFocus gets the new one.
  ComRef<SimDocument> previous = std::move(document_);
  document_ = ComRef<SimDocument>::share(document);
  if (!thread_sink_) return kSOk;
  return thread_sink_->OnSetFocus(document_.get(), previous.get());
}

}  // namespace kiv::tsf::sim
