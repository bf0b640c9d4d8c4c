// The simulated framework's thread manager: what kiv-sim and the tests hand
// to ActivateEx. It keeps the sinks the service advises and delivers keys
// and focus changes to them as the framework would, and as the SimHost it
// holds the keyboard state, the focused document (which receives re-sent
// keys and names the foreground window), the executable the host plays,
// the text pop-up, the thread's timers and the programs it was asked to
// start.
//
// One thread (the simulated UI thread); a COM object made by create().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tsf/src/com.h"
#include "tsf/src/framework.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/linux/sim_host.h"
#include "tsf/src/sim/sim_clipboard.h"
#include "tsf/src/sim/sim_document.h"
#include "tsf/src/sim/sim_popups.h"
#include "tsf/src/sim/sim_timers.h"

namespace kiv::tsf::sim {

class SimThreadManager final : public ThreadManager, public SimHost {
 public:
  static SimThreadManager* create();

  HResult KIV_COM_CALL QueryInterface(const Guid* iid, void** out) override;
  uint32_t KIV_COM_CALL AddRef() override { return ++count_; }
  uint32_t KIV_COM_CALL Release() override;

  HResult KIV_COM_CALL advise_key_event_sink(ClientId client, ComKeyEventSink* sink,
                                             Bool foreground) override;
  HResult KIV_COM_CALL unadvise_key_event_sink(ClientId client) override;
  HResult KIV_COM_CALL advise_thread_mgr_event_sink(ComThreadMgrEventSink* sink,
                                                    uint32_t* cookie) override;
  HResult KIV_COM_CALL unadvise_sink(uint32_t cookie) override;
  HResult KIV_COM_CALL focused_context(DocumentContext** out) override;

  void KIV_COM_CALL keyboard_snapshot(KeyboardSnapshot* out) override { *out = keyboard_; }
  uint64_t KIV_COM_CALL foreground_window() override;
  uint32_t KIV_COM_CALL send_input(const KeyInput* inputs, uint32_t count) override;
  uint32_t KIV_COM_CALL executable_path(char* buffer, uint32_t capacity) override;
  void KIV_COM_CALL show_candidates(const SimCandidateView* view, SimClickSink* clicks) override;
  void KIV_COM_CALL show_extras_panel(const SimPanelView* view, SimClickSink* clicks) override;
  void KIV_COM_CALL hide_popups(SimHide how) override { popups_.hide(how); }
  Bool KIV_COM_CALL candidate_window_shown() override { return popups_.candidates_shown(); }
  uint64_t KIV_COM_CALL set_timer(uint32_t ms, SimTimerSink* sink) override {
    return timers_.set(ms, sink);
  }
  void KIV_COM_CALL kill_timer(uint64_t id) override { timers_.kill(id); }
  Bool KIV_COM_CALL start_program(SimText program, const SimText* args, uint32_t count) override;
  Bool KIV_COM_CALL clipboard_open() override { return clipboard_.open() ? 1 : 0; }
  Bool KIV_COM_CALL clipboard_empty() override { return clipboard_.empty().ok() ? 1 : 0; }
  uint32_t KIV_COM_CALL clipboard_register(SimText name) override {
    return clipboard_.register_format(sim_text(name));
  }
  void KIV_COM_CALL clipboard_set(uint32_t format, SimText bytes) override {
    (void)clipboard_.set_bytes(format, sim_text(bytes));
  }
  Bool KIV_COM_CALL clipboard_text(char* buffer, uint32_t capacity, uint32_t* size) override;
  void KIV_COM_CALL clipboard_close() override { clipboard_.close(); }
  void KIV_COM_CALL set_window_pump(SimWindowPump* pump) override { pump_ = ComRef<SimWindowPump>::share(pump); }

  // The framework's side. The key's answer, or the HRESULT of a failure;
  // without an advised key sink nothing is eaten.
  HResult test_key_down(uint16_t vk, bool* eaten);
  HResult key_down(uint16_t vk, bool* eaten);
  // The focus moves to another document (or none).
  HResult move_focus(SimDocument* document);

  SimPopups& popups() { return popups_; }
  const SimPopups& popups() const { return popups_; }
  SimTimers& timers() { return timers_; }
  SimClipboard& clipboard() { return clipboard_; }
  // The library's windows' loop under --window; null otherwise.
  SimWindowPump* window_pump() const { return pump_.get(); }
  // The application's paste: called for a Ctrl+V sent as input.
  void set_paste(std::function<void()> paste) { paste_ = std::move(paste); }
  // "program arg arg" for every start asked for, in order.
  const std::vector<std::string>& started_programs() const { return started_; }
  // The host's clock for its timers (the system's monotonic clock until set).
  void set_clock(std::shared_ptr<const core::MonotonicClock> clock) { timers_ = SimTimers(std::move(clock)); }

  void set_keyboard(const KeyboardSnapshot& keyboard) { keyboard_ = keyboard; }
  void set_executable(std::string path) { executable_ = std::move(path); }
  SimDocument* document() const { return document_.get(); }
  bool key_sink_advised() const { return static_cast<bool>(key_sink_); }
  bool thread_sink_advised() const { return static_cast<bool>(thread_sink_); }
  ClientId client_id() const { return client_id_; }

 private:
  SimThreadManager();
  ~SimThreadManager() = default;

  uint32_t count_ = 1;
  KeyboardSnapshot keyboard_;
  std::string executable_ = "/usr/bin/kiv-sim";
  ComRef<SimDocument> document_;
  ComRef<ComKeyEventSink> key_sink_;
  ClientId client_id_ = 0;
  ComRef<ComThreadMgrEventSink> thread_sink_;
  uint32_t sink_cookie_ = 0;
  uint32_t next_cookie_ = 1;
  SimPopups popups_;
  SimTimers timers_;
  SimClipboard clipboard_;
  ComRef<SimWindowPump> pump_;
  std::function<void()> paste_;
  std::vector<std::string> started_;
};

}  // namespace kiv::tsf::sim
