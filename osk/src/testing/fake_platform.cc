/*
 * Each platform role logs its call, then answers from the public settings or updates the recorded
 * state, so a test can check the order of calls and what they left behind. create_window keeps the
 * controller, and repaints, the re-entry callback and the script all go through that pointer, so
 * it must have succeeded before run_message_loop or destroy_window is called. Effects are
 * performed on this same object, so a message can lead back into roles such as quit, which ends
 * the script.
 */
#include "osk/src/testing/fake_platform.h"

#include "core/src/base/utf.h"
#include "osk/src/perform.h"

namespace kiv::osk::testing {

namespace {

std::string str(ui::PixelPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
std::string str(ui::PixelSize s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

}  // namespace

bool FakePlatform::show_running_board() {
  log.push_back(running_board ? "show running board: found" : "show running board: none");
  return running_board;
}

void FakePlatform::set_dpi_awareness() { log.push_back("dpi awareness"); }

// A failed creation leaves controller_ as it was; while that is null, paint and reenter_now do
// nothing.
bool FakePlatform::create_window(ClickController& controller) {
  log.push_back(window_fails ? "create window: failed" : "create window");
  if (window_fails) return false;
  controller_ = &controller;
  return true;
}

uint32_t FakePlatform::window_dpi() {
  log.push_back("dpi " + std::to_string(dpi));
  return dpi;
}

ui::PixelSize FakePlatform::outer_size(ui::PixelSize client) {
  log.push_back("outer size of " + str(client));
  // With a frame of 16 x 39, a client of 815 x 401 needs a window of 831 x 440; paint subtracts
  // the same frame again.
  return {client.width + frame.width, client.height + frame.height};
}

ui::PixelRect FakePlatform::work_area() {
  log.push_back("work area");
  return work;
}

void FakePlatform::place(ui::PixelPoint c, ui::PixelSize s) {
  log.push_back("place at " + str(c) + " size " + str(s));
  corner = c;
  size = s;
}

void FakePlatform::show() {
  log.push_back("show");
  // The callback runs before the repaint, so last_paint shows the state the callback left.
  reenter_now();
  paint();
}

ui::PixelPoint FakePlatform::client_to_screen(ui::PixelPoint client) {
  // Logged once per run, not once per key.
  if (log.empty() || log.back() != "client to screen") log.push_back("client to screen");
  // With the corner at (100, 50) and an offset of (8, 31), client point (10, 10) is (118, 91) on
  // the screen.
  return {client.x + corner.x + client_offset.x, client.y + corner.y + client_offset.y};
}

void FakePlatform::run_message_loop() {
  log.push_back("message loop");
  for (const Message& message : script) {
    // Checked before each message, so the effects of the message that quits are still performed in
    // full. Nothing resets quit_, so a second run plays no messages.
    if (quit_) break;
    perform(message(*controller_), *this);
  }
  log.push_back("loop ended");
}

void FakePlatform::capture() {
  log.push_back("capture");
  reenter_now();
}

void FakePlatform::release_capture() { log.push_back("release capture"); }

void FakePlatform::invalidate() {
  log.push_back("invalidate");
  reenter_now();
  paint();
}

void FakePlatform::send_input(std::span<const InputRecord> records) {
  log.push_back("send " + std::to_string(records.size()));
  // Copied, because a span only refers to the caller's storage. Each call stays a separate batch.
  sent.emplace_back(records.begin(), records.end());
}

void FakePlatform::set_window_rect(const ui::PixelRect& rect) {
  log.push_back("set rect");
  // The new rectangle is stored before the callback, which therefore sees the moved window. There
  // is no repaint here; last_paint changes at the next show or invalidate.
  corner = {rect.left, rect.top};
  size = {rect.right - rect.left, rect.bottom - rect.top};
  reenter_now();
}

std::optional<ui::PixelPoint> FakePlatform::window_corner() {
  log.push_back("window corner");
  if (corner_unreadable) return std::nullopt;
  return corner;
}

void FakePlatform::destroy_window() {
  log.push_back("destroy window");
  // The system reports the destruction before DestroyWindow returns.
  perform(controller_->destroyed(), *this);
}

void FakePlatform::quit() {
  log.push_back("quit");
  quit_ = true;
}

std::optional<std::string> FakePlatform::environment(std::string_view name) {
  log.push_back("environment " + std::string(name));
  const auto it = env.find(std::string(name));
  if (it == env.end()) return std::nullopt;
  return it->second;
}

core::Result<std::string> FakePlatform::read_file(const std::filesystem::path& path) {
  log.push_back("read " + path.string());
  const auto it = files.find(path);
  if (it == files.end()) return core::Error::missing(path.string());
  // Stored bytes that are not UTF-8 give an error of their own, distinct from an absent file.
  if (!core::is_valid_utf8(it->second)) return core::Error::not_utf8(path.string());
  return it->second;
}

core::Status FakePlatform::replace_file(const std::filesystem::path& path, std::string_view content) {
  log.push_back("replace " + path.string());
  files[path] = std::string(content);
  return {};
}

core::Status FakePlatform::write_file(const std::filesystem::path& path, std::string_view content) {
  log.push_back("write " + path.string());
  // The attempt is already in the log, but no file is stored.
  if (path.empty()) return core::Error::missing("an empty path");
  files[path] = std::string(content);
  return {};
}

std::vector<std::string> FakePlatform::lines(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : log) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

void FakePlatform::paint() {
  // The controller is given the client size: a 100 x 100 window with a 16 x 39 frame paints 84 x
  // 61.
  if (controller_ != nullptr) last_paint = controller_->paint({size.width - frame.width, size.height - frame.height});
}

void FakePlatform::reenter_now() {
  if (reenter && controller_ != nullptr) reenter(*controller_);
}

}  // namespace kiv::osk::testing
