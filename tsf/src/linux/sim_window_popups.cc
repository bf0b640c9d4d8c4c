/*
 * Shows the pop-ups in X11 windows and lets the host drive their loop. sim_window_popups gathers
 * what the threads have in common into one Shared and gives WindowPopups a factory, which builds
 * an X11Popups with its own window system, text engines and Pump. The host is handed the Pump,
 * through which it waits, dispatches and clicks. The Pump only borrows the windows, so X11Popups
 * must detach it before they are destroyed.
 */
#include "tsf/src/linux/sim_window_popups.h"

#include <cmath>

#include "candidate/src/extras_panel.h"
#include "candidate/src/x11/x11_window_system.h"
#include "tsf/src/com_object.h"
#include "tsf/src/refresh.h"
#include "tsf/src/window_popups.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/process_drawing.h"

namespace kiv::tsf {

namespace {

constexpr Guid kIidSimWindowPump = {0x6B5C4D3E, 0x2F10, 0x4B8C,
                                    {0x9D, 0x7E, 0x6F, 0x50, 0x41, 0x32, 0x23, 0x14}};

// The host's handle on one thread's X11 loop; cut off when the windows go,
// since the host may hold it a little longer.
class Pump final : public SingleTableObject<SimWindowPump, kIidSimWindowPump> {
 public:
  Pump(candidate::X11WindowSystem* windows, candidate::PopupWindows* popups) : windows_(windows), popups_(popups) {}
  // A detached pump stays callable: it reports no descriptors and no time limit, dispatches
  // nothing and answers false to a click.
  void detach() {
    windows_ = nullptr;
    popups_ = nullptr;
  }

  // Answers the full count even when the buffer is smaller: with 3 descriptors and a capacity of 2
  // it writes 2 and answers 3, so the caller can tell that some are left out.
  uint32_t KIV_COM_CALL fds(int32_t* out, uint32_t capacity) override {
    if (!windows_) return 0;
    const std::vector<int> fds = windows_->fds();
    for (size_t i = 0; i < fds.size() && i < capacity; ++i) out[i] = fds[i];
    return uint32_t(fds.size());
  }
  int32_t KIV_COM_CALL timeout_ms() override { return windows_ ? windows_->next_timeout_ms() : -1; }
  void KIV_COM_CALL dispatch() override {
    (void)com_boundary([&] {
      if (windows_) windows_->dispatch();
      return kSOk;
    });
  }
  Bool KIV_COM_CALL click(uint8_t tag, uint8_t small, uint64_t index) override {
    bool clicked = false;
    (void)com_boundary([&] {
      if (popups_) clicked = popups_->click_item({tag, small, index});
      return kSOk;
    });
    return clicked ? 1 : 0;
  }

 private:
  candidate::X11WindowSystem* windows_;
  candidate::PopupWindows* popups_;
};

// Held by the factory and by each X11Popups, so it lives until the last of them is gone; the
// renderers draw through a plain pointer to `drawing`.
struct Shared {
  std::shared_ptr<HostLink> link;
  std::uint32_t dpi;
  std::filesystem::path install_dir;
  // May be null; the windows' dark check then answers false.
  std::shared_ptr<const core::RegistryMirror> registry;
  std::shared_ptr<candidate::ClipboardHistory> history;
  // The windows' clock, read by their timers and animations on every thread.
  core::SystemMonotonicClock clock;
  // What the windows of every thread share for drawing.
  ui::ProcessDrawing drawing;
};

// One thread's windows and what they draw with; the windows go first.
class X11Popups final : public ThreadPopups {
 public:
  // The two text engines are kept apart: `text` serves the windows, while `glyph_text` goes into
  // the emoji renderer. The pump is made last because it takes the addresses of the finished
  // screen and windows.
  X11Popups(const std::shared_ptr<Shared>& shared, std::unique_ptr<candidate::X11WindowSystem> screen,
            std::unique_ptr<ui::PangoTextEngine> text, std::unique_ptr<ui::PangoTextEngine> glyph_text)
      : shared_(shared),
        screen_(std::move(screen)),
        text_(std::move(text)),
        renderer_(std::move(glyph_text), shared->install_dir),
        glyphs_(renderer_,
                [this](ui::Waiter waiter) { screen_->post(waiter, candidate::AppMessage::kGlyphsReady, 0); }),
        popups_(candidate::PopupConfig{
            *screen_, *text_, glyphs_, [shared] { return std::make_unique<ui::CairoRenderer>(&shared->drawing); }, shared->clock, stopwatch_,
            shared->install_dir, [shared] { return shared->registry && system_apps_dark(*shared->registry); },
            candidate::extras_panel_layouter(shared->history, shared->install_dir), {}, &shared->drawing}),
        pump_(ComRef<Pump>::adopt(new Pump(screen_.get(), &popups_))) {
    if (SimHost* host = shared_->link->host()) host->set_window_pump(pump_.get());
  }
  ~X11Popups() override {
    // The order matters: the windows hide while all they use still exists, the pump loses its
    // pointers before they dangle, and then the host is told to let go of it.
    popups_.hide_all_now();
    pump_->detach();
    if (SimHost* host = shared_->link->host()) host->set_window_pump(nullptr);
  }
  candidate::PopupWindows& windows() override { return popups_; }

 private:
  // Members are built in this order and destroyed in reverse. The windows are given the screen,
  // the text engine, the glyph source and the stopwatch, so popups_ must stay declared after them.
  std::shared_ptr<Shared> shared_;
  core::SystemMonotonicClock stopwatch_;
  std::unique_ptr<candidate::X11WindowSystem> screen_;
  std::unique_ptr<ui::PangoTextEngine> text_;
  ui::CairoGlyphRenderer renderer_;
  ui::SyncGlyphSource glyphs_;
  candidate::PopupWindows popups_;
  ComRef<Pump> pump_;
};

}  // namespace

std::unique_ptr<PopupHost> sim_window_popups(std::shared_ptr<HostLink> link, std::uint32_t dpi,
                                             std::filesystem::path install_dir,
                                             std::shared_ptr<const core::RegistryMirror> registry,
                                             std::shared_ptr<candidate::ClipboardHistory> history) {
  auto shared = std::make_shared<Shared>();
  shared->link = std::move(link);
  shared->dpi = dpi;
  shared->install_dir = std::move(install_dir);
  shared->registry = std::move(registry);
  // Copied, not moved, because `history` is passed on once more at the end of the function.
  shared->history = history;
  return std::make_unique<WindowPopups>(
      [shared]() -> std::unique_ptr<ThreadPopups> {
        auto screen = candidate::X11WindowSystem::open({"", shared->dpi}, shared->clock);
        auto text = ui::PangoTextEngine::create();
        auto glyph_text = ui::PangoTextEngine::create();
        // All three are needed; if one fails there are no windows for this thread, and those that
        // did open are released on return.
        if (!screen.ok() || !text.ok() || !glyph_text.ok()) return nullptr;
        return std::make_unique<X11Popups>(shared, std::move(screen).value(), std::move(text).value(),
                                           std::move(glyph_text).value());
      },
      std::move(history));
}

}  // namespace kiv::tsf
