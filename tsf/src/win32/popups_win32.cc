// The service's pop-ups on Windows: per UI thread, the layered windows of
// the candidate window drawn with Direct2D and DirectWrite; for the whole
// process, one threaded emoji renderer whose notices are posted to the
// waiting window, and the clipboard history read through the Windows
// Runtime.
#include "sdk/win32/windows_prelude.h"

#include <cmath>

#include "candidate/src/extras_panel.h"
#include "candidate/src/glyph_cache.h"
#include "candidate/src/win32/d2d_glyph_rasterizer.h"
#include "candidate/src/win32/layered_window_system.h"
#include "tsf/src/refresh.h"
#include "tsf/src/win32/platform_win32.h"
#include "tsf/src/window_popups.h"
#include "ui/src/process_drawing.h"
#include "ui/src/win32/d2d_renderer.h"
#include "ui/src/win32/dwrite_text_engine.h"

namespace kiv::tsf::win32 {

namespace {

// The renderer thread's renderer, with COM set up on that thread for the
// image decoder and undone when the thread's renderer goes.
class ComGlyphRenderer final : public ui::GlyphRenderer {
 public:
  explicit ComGlyphRenderer(const std::filesystem::path& install_dir)
      : com_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))),
        inner_(candidate::D2DGlyphRasterizer::create(install_dir)) {}
  ~ComGlyphRenderer() override {
    inner_.reset();
    if (com_) CoUninitialize();
  }
  std::vector<ui::ImageFrame> render(std::string_view key, std::uint32_t size) override {
    return inner_ ? inner_->render(key, size) : std::vector<ui::ImageFrame>{};
  }

 private:
  bool com_;
  std::unique_ptr<candidate::D2DGlyphRasterizer> inner_;
};

struct Shared {
  HINSTANCE instance;
  std::filesystem::path install_dir;
  std::shared_ptr<const core::RegistryMirror> registry;
  std::shared_ptr<candidate::ClipboardHistory> history;
  std::unique_ptr<candidate::ThreadedGlyphSource> glyphs;
  // What the windows of every thread share for drawing, and the Direct2D
  // factory and render targets they draw with.
  ui::ProcessDrawing drawing;
  std::shared_ptr<ui::D2DDrawing> d2d = ui::D2DDrawing::create();
};

// One UI thread's windows. Members go in reverse order: the windows first,
// then what they draw with.
class LayeredPopups final : public ThreadPopups {
 public:
  LayeredPopups(const std::shared_ptr<Shared>& shared, std::unique_ptr<ui::DWriteTextEngine> text)
      : shared_(shared),
        screen_(shared->instance, [] {}, [] {}),
        text_(std::move(text)),
        popups_(candidate::PopupConfig{
            screen_, *text_, *shared->glyphs,
            [d2d = shared->d2d]() -> std::unique_ptr<ui::Renderer> {
              return d2d ? d2d->window_renderer() : nullptr;
            },
            clock_, stopwatch_, shared->install_dir,
            [shared] { return shared->registry && system_apps_dark(*shared->registry); },
            candidate::extras_panel_layouter(shared->history, shared->install_dir),
            [this](candidate::WindowId window) {
              const double dpi = screen_.dpi(window);
              shared_->glyphs->warm_up(std::uint32_t(std::lround(candidate::kEmojiCellSize * dpi / 96)));
            },
            &shared->drawing}) {}
  candidate::PopupWindows& windows() override { return popups_; }

 private:
  std::shared_ptr<Shared> shared_;
  core::SystemMonotonicClock clock_;
  core::SystemMonotonicClock stopwatch_;
  candidate::LayeredWindowSystem screen_;
  std::unique_ptr<ui::DWriteTextEngine> text_;
  candidate::PopupWindows popups_;
};

}  // namespace

std::unique_ptr<PopupHost> popup_host(void* instance, const std::optional<std::filesystem::path>& install_dir,
                                      std::shared_ptr<const core::RegistryMirror> registry,
                                      std::shared_ptr<candidate::ClipboardHistory> history) {
  auto shared = std::make_shared<Shared>();
  shared->instance = static_cast<HINSTANCE>(instance);
  shared->install_dir = install_dir.value_or(std::filesystem::path());
  shared->registry = std::move(registry);
  shared->history = history;
  candidate::GlyphSourceConfig glyphs;
  glyphs.make_renderer = [dir = shared->install_dir]() -> std::unique_ptr<ui::GlyphRenderer> {
    return std::make_unique<ComGlyphRenderer>(dir);
  };
  glyphs.notify = [](ui::Waiter waiter) {
    PostMessageW(reinterpret_cast<HWND>(waiter), candidate::kGlyphsReadyMessage, 0, 0);
  };
  // No module units: the windows pin the library before the first shows.
  shared->glyphs = std::make_unique<candidate::ThreadedGlyphSource>(std::move(glyphs));
  return std::make_unique<WindowPopups>(
      [shared]() -> std::unique_ptr<ThreadPopups> {
        auto text = ui::DWriteTextEngine::create();
        if (!text) return nullptr;
        return std::make_unique<LayeredPopups>(shared, std::move(text));
      },
      std::move(history));
}

}  // namespace kiv::tsf::win32
