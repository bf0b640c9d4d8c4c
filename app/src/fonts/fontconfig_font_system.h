// The Linux stand-in of the font system. Copies go through a temporary
// sibling, so a failed copy leaves no half-written font in the folder that
// a scan would read. Adding a font to fontconfig's folder of the user's
// fonts runs fontconfig's /usr/bin/fc-cache (by that path, never looked
// for on the search path) on it, so that fontconfig's cache holds the
// font; a folder fontconfig does not read (the Windows layout under
// LOCALAPPDATA that tests use) gets no cache. Fontconfig has no font table of a
// session: removing does nothing beyond the deleted copy (its cache notices
// the changed folder), and neither does the announcement.
#pragma once

#include <optional>

#include "app/src/fonts/font_system.h"
#include "app/src/system/system_tools.h"

namespace kiv::app {

class FontconfigFontSystem final : public FontSystem {
 public:
  // `runner` outlives the font system; `folder` is fontconfig's folder of
  // the user's fonts, none when it has none.
  FontconfigFontSystem(ToolRunner& runner, std::optional<std::filesystem::path> folder)
      : runner_(runner), folder_(std::move(folder)) {}
  core::Status copy_font(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void add_font(const std::filesystem::path& path) override;
  void remove_font(const std::filesystem::path&) override {}
  void announce_change() override {}

 private:
  ToolRunner& runner_;
  const std::optional<std::filesystem::path> folder_;
};

}  // namespace kiv::app
