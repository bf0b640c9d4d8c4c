// What the font commands need of the operating system beyond files and the
// registry: copying a font file into the user's fonts folder, adding it to
// and taking it from the system's font table, and telling open programs
// that the fonts changed.
//
// Windows (win32/): CopyFileExW, AddFontResourceW, RemoveFontResourceW and
// a posted WM_FONTCHANGE. Linux: FontconfigFontSystem. For tests:
// FakeFontSystem, which logs the calls. Owned by the composition root and
// lent to AppState; any thread may call it.
#pragma once

#include <filesystem>
#include <memory>

#include "core/src/base/result.h"

namespace kiv::app {

class FontSystem {
 public:
  virtual ~FontSystem() = default;
  // Copies `from` to `to`, which does not exist yet.
  virtual core::Status copy_font(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Adds the font file to the system's font table; failures are silent.
  virtual void add_font(const std::filesystem::path& path) = 0;
  // Takes it out again; failures are silent.
  virtual void remove_font(const std::filesystem::path& path) = 0;
  // Tells every top-level window that the fonts changed, without waiting.
  virtual void announce_change() = 0;
};

// This platform's font system.
std::unique_ptr<FontSystem> platform_font_system();

}  // namespace kiv::app
