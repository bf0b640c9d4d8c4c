// For tests: an OskPlatform that records every role it is asked for, in
// order, as one line each, and keeps its files and environment in memory.
// Its window is a rectangle: placing or moving it changes the corner that
// window_corner reports, and its client area lies `client_offset` inside.
// run_message_loop plays a script of messages through the controller,
// performing their effects as an adapter would, until quit.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "osk/src/platform.h"

namespace kiv::osk::testing {

class FakePlatform : public OskPlatform {
 public:
  // A message of the script: it calls the controller and gives its effects.
  using Message = std::function<Effects(ClickController&)>;

  // Settings.
  bool running_board = false;
  bool window_fails = false;
  uint32_t dpi = 96;
  ui::PixelSize frame{0, 0};          // added to the client size by outer_size
  ui::PixelPoint client_offset{0, 0};  // of the client area from the window's corner
  ui::PixelRect work{0, 0, 1920, 1040};
  std::map<std::string, std::string> env;
  std::map<std::filesystem::path, std::string> files;
  bool corner_unreadable = false;
  std::vector<Message> script;
  // Called on each role that an adapter might see a message for during it
  // (capture, invalidate, set_window_rect, show), to show that no access
  // is held then.
  std::function<void(ClickController&)> reenter;

  // What happened.
  std::vector<std::string> log;
  std::vector<std::vector<InputRecord>> sent;
  ui::PixelPoint corner{-1, -1};
  ui::PixelSize size{100, 100};
  std::optional<PaintPlan> last_paint;

  bool show_running_board() override;
  void set_dpi_awareness() override;
  bool create_window(ClickController& controller) override;
  uint32_t window_dpi() override;
  ui::PixelSize outer_size(ui::PixelSize client) override;
  ui::PixelRect work_area() override;
  void place(ui::PixelPoint corner, ui::PixelSize size) override;
  void show() override;
  ui::PixelPoint client_to_screen(ui::PixelPoint client) override;
  void run_message_loop() override;

  void capture() override;
  void release_capture() override;
  void invalidate() override;
  void send_input(std::span<const InputRecord> records) override;
  void set_window_rect(const ui::PixelRect& rect) override;
  std::optional<ui::PixelPoint> window_corner() override;
  void destroy_window() override;
  void quit() override;

  std::optional<std::string> environment(std::string_view name) override;
  core::Result<std::string> read_file(const std::filesystem::path& path) override;
  core::Status replace_file(const std::filesystem::path& path, std::string_view content) override;
  core::Status write_file(const std::filesystem::path& path, std::string_view content) override;

  // The log lines that start with `prefix`.
  std::vector<std::string> lines(std::string_view prefix) const;

 private:
  void paint();
  void reenter_now();

  ClickController* controller_ = nullptr;
  bool quit_ = false;
};

}  // namespace kiv::osk::testing
