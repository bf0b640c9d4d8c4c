// The pop-ups on Windows: layered, topmost, non-activating tool windows of
// the class "KivCandidateWindow", handed their frames with
// UpdateLayeredWindow; thread timers with id 1, the window's DPI, the work
// area of the monitor nearest to a point, and posted WM_APP messages.
//
// Owned by the composition root of a UI thread (the text service's
// activation); the windows it creates live as long as that thread. Every
// call but post comes from that thread.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>

#include "candidate/src/window_system.h"
#include "ui/src/renderer.h"
#include "ui/src/win32/dib_surface.h"

namespace kiv::candidate {

inline constexpr wchar_t kWindowClass[] = L"KivCandidateWindow";
inline constexpr wchar_t kPanelProperty[] = L"KivTray";
inline constexpr UINT kRowCentreMessage = WM_APP + 1;
inline constexpr UINT kClipboardReadyMessage = WM_APP + 2;
inline constexpr UINT kGlyphsReadyMessage = WM_APP + 3;

class LayeredWindowSystem final : public WindowSystem {
 public:
  // `instance`: the library's module, which registers the class. A shown
  // or fading window holds one unit of the library's live objects, taken
  // with `add_live_object` and given back with `remove_live_object`.
  LayeredWindowSystem(HINSTANCE instance, std::function<void()> add_live_object,
                      std::function<void()> remove_live_object)
      : instance_(instance),
        add_live_object_(std::move(add_live_object)),
        remove_live_object_(std::move(remove_live_object)) {}
  ~LayeredWindowSystem() override;
  LayeredWindowSystem(const LayeredWindowSystem&) = delete;
  LayeredWindowSystem& operator=(const LayeredWindowSystem&) = delete;

  WindowId create_popup(Popup popup, WindowEvents& events) override;
  std::uint32_t dpi(WindowId window) override;
  ui::PixelRect work_area_near(ui::PixelPoint point) override;
  void set_title(WindowId window, std::string_view utf8) override;
  void set_timer(WindowId window, std::uint32_t ms) override;
  void kill_timer(WindowId window) override;
  void show(WindowId window) override;
  void hide(WindowId window) override;
  void present(WindowId window, ui::Renderer& surface, ui::PixelPoint position,
               std::uint8_t alpha) override;
  void post(WindowId window, AppMessage message, std::uint64_t wparam) override;
  void hold_module() override { add_live_object_(); }
  void release_module() override { remove_live_object_(); }

 private:
  HINSTANCE instance_;
  std::function<void()> add_live_object_, remove_live_object_;
  std::map<WindowId, HWND> windows_;
  // For a renderer without a DIB of its own: its pixels are copied here.
  std::map<WindowId, std::unique_ptr<ui::DibSurface>> copies_;
};

// The window procedure of both pop-ups.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace kiv::candidate
