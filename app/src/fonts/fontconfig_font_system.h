// The Linux stand-in of the font system. Copies go through a temporary
// sibling, so a failed copy leaves no half-written font in the folder that
// a scan would read. Adding a font runs `fc-cache` on its folder, so that
// fontconfig's cache of the user's fonts holds it. Fontconfig has no font
// table of a session: removing does nothing beyond the deleted copy (its
// cache notices the changed folder), and neither does the announcement.
#pragma once

#include "app/src/fonts/font_system.h"
#include "app/src/update/process_runner.h"

namespace kiv::app {

class FontconfigFontSystem final : public FontSystem {
 public:
  // `runner` outlives the font system.
  explicit FontconfigFontSystem(ProcessRunner& runner) : runner_(runner) {}
  core::Status copy_font(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void add_font(const std::filesystem::path& path) override;
  void remove_font(const std::filesystem::path&) override {}
  void announce_change() override {}

 private:
  ProcessRunner& runner_;
};

}  // namespace kiv::app
