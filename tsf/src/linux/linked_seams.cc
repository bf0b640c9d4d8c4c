// The library's pop-ups, timers and program starts on Linux, handed to the
// simulated host through HostLink as plain views; clicks and ticks come
// back through small sinks that hold the service's callback or the timer's
// procedure.
#include <string>
#include <vector>

#include "candidate/src/extras_panel.h"
#include "core/src/extras/extras.h"
#include "tsf/src/com_object.h"
#include "tsf/src/linux/sim_host.h"
#include "tsf/src/platform.h"

namespace kiv::tsf {

namespace {

constexpr Guid kIidSimClickSink = {0x4F3C2B1A, 0x8E7D, 0x4C6B,
                                   {0x9A, 0x58, 0x47, 0x36, 0x25, 0x14, 0x03, 0xF2}};
constexpr Guid kIidSimTimerSink = {0x5A4B3C2D, 0x1E0F, 0x4A9B,
                                   {0x8C, 0x7D, 0x6E, 0x5F, 0x40, 0x31, 0x22, 0x13}};

// Borrows the string's bytes and copies nothing. The string must stay alive and unchanged for as
// long as the view is used, so never pass a temporary that ends before the host call does.
SimText text_of(const std::string& text) {
  return SimText{text.data(), static_cast<uint32_t>(text.size())};
}

// The views point into the strings of the list, so the list has to outlive the result.
std::vector<SimText> texts_of(const std::vector<std::string>& list) {
  std::vector<SimText> out;
  out.reserve(list.size());
  for (const std::string& text : list) out.push_back(text_of(text));
  return out;
}

// Reference-counted, because the host may click long after the call that handed the sink over has
// returned. It owns the callback, which therefore lives exactly as long as the sink.
class ClickSink final : public SingleTableObject<SimClickSink, kIidSimClickSink> {
 public:
  explicit ClickSink(ClickCallback callback) : callback_(std::move(callback)) {}
  void KIV_COM_CALL click(uint8_t tag, uint8_t small, uint64_t index) override {
    // The host is outside the library: nothing may cross back to it.
    (void)com_boundary([&] {
      if (callback_) (*callback_)(ui::ClickAction{tag, small, index});
      return kSOk;
    });
  }

 private:
  ClickCallback callback_;
};

// The procedure is not checked for null on a tick; LinkedTimers::set_timer refuses a null one
// before a sink is made.
class TimerSink final : public SingleTableObject<SimTimerSink, kIidSimTimerSink> {
 public:
  explicit TimerSink(TimerProc proc) : proc_(proc) {}
  void KIV_COM_CALL tick(uint64_t id) override {
    (void)com_boundary([&] {
      proc_(id);
      return kSOk;
    });
  }

 private:
  TimerProc proc_;
};

// The open tab's items as kiv-sim's text panel shows them.
std::string cell_text(const core::ExtrasItem& item) {
  // The prefix keeps a sticker or GIF recognizable in a text-only panel; items of other kinds show
  // their text alone.
  switch (item.kind) {
    case core::ExtrasKind::Sticker:
      return "sticker:" + item.text;
    case core::ExtrasKind::Gif:
      return "gif:" + item.text;
    default:
      return item.text;
  }
}

// Only the clipboard tab can be empty for several reasons. Loading and unavailable have their own
// messages; any other state, including a list without entries, gets the empty message. The
// two-line messages are joined with a space into one line.
std::string empty_tab_message(std::uint8_t tab, const candidate::ClipboardSnapshot& clipboard) {
  if (tab != core::kClipboardTab) return std::string(candidate::kNothingHere);
  using State = candidate::ClipboardSnapshot::State;
  if (clipboard.state == State::kLoading) return std::string(candidate::kLookingAtClipboard);
  if (clipboard.state == State::kUnavailable) {
    return std::string(candidate::kClipboardOff1) + " " + std::string(candidate::kClipboardOff2);
  }
  return std::string(candidate::kClipboardEmpty1) + " " + std::string(candidate::kClipboardEmpty2);
}

// Looks the host up again on each call instead of keeping its pointer, since there may be none;
// then showing and hiding do nothing. panel_open_ remembers whether the panel is already up, so
// that the clipboard history is read on opening and not on each redraw.
class LinkedPopups final : public PopupHost {
 public:
  LinkedPopups(std::shared_ptr<HostLink> link, std::shared_ptr<candidate::ClipboardHistory> history)
      : link_(std::move(link)), history_(std::move(history)) {}

  void show_candidates(const CandidateView& view, ClickCallback on_click) override {
    SimHost* host = link_->host();
    if (host == nullptr) return;
    // The host view holds raw pointers into these local vectors and into the caller's view. They
    // are good only until show_candidates returns, so the host must copy whatever it keeps.
    const std::vector<SimText> rows = texts_of(view.list.candidates);
    SimCandidateView sim;
    sim.title = text_of(view.list.roman);
    sim.rows = rows.data();
    sim.row_count = static_cast<uint32_t>(rows.size());
    sim.selected = view.list.selected_index;
    // Declared outside the block below because their data must still be there at the host call.
    // Without a strip they stay empty and the counts are 0.
    std::vector<SimText> emoji, stickers, gifs;
    if (view.strip) {
      sim.strip = 1;
      emoji = texts_of(view.strip->extras.emoji);
      stickers = texts_of(view.strip->extras.stickers);
      gifs = texts_of(view.strip->extras.gifs);
      // No selection travels as the largest 64-bit number, so index 0 still means the first entry.
      sim.strip_selection = view.strip->strip_selection.value_or(static_cast<uint64_t>(-1));
    }
    sim.emoji = emoji.data();
    sim.emoji_count = static_cast<uint32_t>(emoji.size());
    sim.stickers = stickers.data();
    sim.sticker_count = static_cast<uint32_t>(stickers.size());
    sim.gifs = gifs.data();
    sim.gif_count = static_cast<uint32_t>(gifs.size());
    sim.caret = view.caret;
    sim.style = text_of(view.style);
    sim.theme = text_of(view.theme);
    // adopt takes over the reference the new object starts with, and it is dropped when this
    // method returns. A host that wants later clicks has to hold a reference of its own.
    const ComRef<SimClickSink> sink = ComRef<SimClickSink>::adopt(new ClickSink(std::move(on_click)));
    host->show_candidates(&sim, sink.get());
  }

  void hide_candidates() override {
    // Hiding the candidates also counts as closing the panel, so the next panel reads the history
    // afresh.
    panel_open_ = false;
    hide(SimHide::kCandidates);
  }

  void show_extras_panel(const PanelView& view, ClickCallback on_click) override {
    SimHost* host = link_->host();
    if (host == nullptr) return;
    // The text host reads the history at once when the panel opens: it has
    // no message loop for a reader thread's notice.
    if (!panel_open_ && history_) history_->read({});
    // Set after the check above, so further calls while the panel is up skip the read.
    panel_open_ = true;
    const candidate::ClipboardSnapshot clipboard = history_ ? history_->snapshot() : candidate::ClipboardSnapshot{};
    // Texts are passed on only when the snapshot really is a list; while loading or unavailable
    // the clipboard tab gets none and falls through to its message.
    const std::vector<std::string> texts =
        clipboard.state == candidate::ClipboardSnapshot::State::kList ? clipboard.texts : std::vector<std::string>{};
    // These strings own the text that sim_cells points into, so nothing may be added once the
    // views are made.
    std::vector<std::string> cells;
    for (const core::ExtrasItem& item :
         core::extras_items(view.content.extras, view.content.tab, view.recent, texts)) {
      cells.push_back(cell_text(item));
    }
    const std::vector<SimText> sim_cells = texts_of(cells);
    // Kept in a named string because sim.message only points at it. It is empty whenever there are
    // cells to show.
    const std::string message = cells.empty() ? empty_tab_message(view.content.tab, clipboard) : "";
    SimPanelView sim;
    sim.tab = view.content.tab;
    sim.cell = view.content.selected_cell;
    sim.dark = view.dark ? 1 : 0;
    sim.cells = sim_cells.data();
    sim.cell_count = static_cast<uint32_t>(sim_cells.size());
    sim.message = text_of(message);
    const ComRef<SimClickSink> sink = ComRef<SimClickSink>::adopt(new ClickSink(std::move(on_click)));
    host->show_extras_panel(&sim, sink.get());
  }

  void hide_extras_panel() override {
    panel_open_ = false;
    hide(SimHide::kPanel);
  }
  void hide_windows_now() override {
    panel_open_ = false;
    hide(SimHide::kNow);
  }

  bool candidate_window_shown() override {
    SimHost* host = link_->host();
    // Without a host, no window counts as shown.
    return host != nullptr && host->candidate_window_shown() != 0;
  }

 private:
  void hide(SimHide how) {
    if (SimHost* host = link_->host()) host->hide_popups(how);
  }

  std::shared_ptr<HostLink> link_;
  std::shared_ptr<candidate::ClipboardHistory> history_;
  bool panel_open_ = false;
};

class LinkedTimers final : public ThreadTimers {
 public:
  explicit LinkedTimers(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}

  TimerId set_timer(std::chrono::milliseconds every, TimerProc proc) override {
    SimHost* host = link_->host();
    // 0 is the answer for no timer, given for a missing host or a null procedure.
    if (host == nullptr || proc == nullptr) return 0;
    // This reference ends with the method, so the host needs its own for as long as the timer
    // runs.
    const ComRef<SimTimerSink> sink = ComRef<SimTimerSink>::adopt(new TimerSink(proc));
    return host->set_timer(static_cast<uint32_t>(every.count()), sink.get());
  }

  void kill_timer(TimerId id) override {
    if (SimHost* host = link_->host()) host->kill_timer(id);
  }

 private:
  std::shared_ptr<HostLink> link_;
};

class LinkedLauncher final : public ProcessLauncher {
 public:
  explicit LinkedLauncher(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}

  bool start(const std::filesystem::path& program, const std::vector<std::string>& args) override {
    SimHost* host = link_->host();
    if (host == nullptr) return false;
    // The path text and the argument views are named locals so that they last through the host
    // call, which gets only pointers.
    const std::string path = program.string();
    const std::vector<SimText> sim_args = texts_of(args);
    return host->start_program(text_of(path), sim_args.data(),
                               static_cast<uint32_t>(sim_args.size())) != 0;
  }

 private:
  std::shared_ptr<HostLink> link_;
};

// The host's clipboard (SimClipboard in kiv-sim), formats registered with
// the host by name.
class LinkedClipboard final : public core::Clipboard {
 public:
  explicit LinkedClipboard(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}
  bool open() override {
    SimHost* host = link_->host();
    return host != nullptr && host->clipboard_open() != 0;
  }
  void close() override {
    if (SimHost* host = link_->host()) host->clipboard_close();
  }
  core::Status empty() override {
    SimHost* host = link_->host();
    // A missing host and a refusal by the host give the same error.
    if (host == nullptr || host->clipboard_empty() == 0) return core::Error::io("the host's clipboard was not emptied");
    return {};
  }
  std::optional<std::u16string> text() override {
    SimHost* host = link_->host();
    uint32_t size = 0;
    // The first call passes no buffer and only asks for the size in bytes; the second one fills a
    // string of that size. If the size differs the second time, the text changed in between and
    // none is returned, rather than a cut or padded one.
    if (host == nullptr || host->clipboard_text(nullptr, 0, &size) == 0) return std::nullopt;
    std::string bytes(size, '\0');
    if (host->clipboard_text(bytes.data(), size, &size) == 0 || size != bytes.size()) return std::nullopt;
    // Two bytes make one unit: "hi" arrives as 68 00 69 00 and becomes two units.
    return core::utf16le_units(bytes);
  }
  core::Status place(const core::ClipboardFormat& format, std::string_view bytes) override {
    SimHost* host = link_->host();
    if (host == nullptr) return core::Error::io("no host holds a clipboard");
    // A format known by name gets its number from the host at each placing; the others carry a
    // number already. 0 means the host gave none.
    const uint32_t number =
        format.registered() ? host->clipboard_register(SimText{format.name.data(), static_cast<uint32_t>(format.name.size())})
                            : format.number;
    if (number == 0) return core::Error::io("the host did not register " + format.label());
    host->clipboard_set(number, SimText{bytes.data(), static_cast<uint32_t>(bytes.size())});
    return {};
  }

 private:
  std::shared_ptr<HostLink> link_;
};

}  // namespace

std::unique_ptr<PopupHost> linked_popups(std::shared_ptr<HostLink> link,
                                         std::shared_ptr<candidate::ClipboardHistory> history) {
  return std::make_unique<LinkedPopups>(std::move(link), std::move(history));
}

std::unique_ptr<core::Clipboard> linked_clipboard(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedClipboard>(std::move(link));
}

std::unique_ptr<ThreadTimers> linked_timers(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedTimers>(std::move(link));
}

std::unique_ptr<ProcessLauncher> linked_launcher(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedLauncher>(std::move(link));
}

// Replaces only the parts that talk to the host, and gives them all the same link, so they agree
// on which host is present.
void link_platform(Platform& platform, const std::shared_ptr<HostLink>& link) {
  platform.framework = linked_framework(link);
  platform.keyboard = linked_keyboard(link);
  platform.input = linked_input(link);
  platform.process = linked_process(link);
  platform.desktop = linked_desktop(link);
  // Uses the history already stored in the platform, so the caller has to set clipboard_history
  // before this call; otherwise the panel runs without one.
  platform.popups = linked_popups(link, platform.clipboard_history);
  platform.clipboard = linked_clipboard(link);
  platform.timers = linked_timers(link);
  platform.launcher = linked_launcher(link);
}

}  // namespace kiv::tsf
