// The Linux stand-in of the text engine: pango with HarfBuzz shaping over
// fontconfig, Bangla laid out in the bn-BD language with its conjuncts and
// vowel signs. The Windows family names map to the Noto fonts: "Nirmala UI"
// to Noto Sans Bengali, "Segoe UI" to Noto Sans, "Segoe UI Emoji" to Noto
// Color Emoji. Metrics are unhinted, so a layout is the same at every scale.
//
// Used by one thread only (pango's font maps are not thread-safe): each
// thread that lays out or renders text makes its own engine.
#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "ui/src/text_engine.h"

namespace kiv::ui {

class PangoTextLayout final : public TextLayout {
 public:
  explicit PangoTextLayout(PangoLayout* layout) : layout_(layout) {}
  ~PangoTextLayout() override { g_object_unref(layout_); }
  PangoTextLayout(const PangoTextLayout&) = delete;
  PangoTextLayout& operator=(const PangoTextLayout&) = delete;
  PangoLayout* layout() const { return layout_; }

 private:
  PangoLayout* layout_;
};

// The Linux family for a Windows family name; other names pass through.
std::string_view linux_family(std::string_view family);

// The private fontconfig file that names only the fonts the windows use.
std::filesystem::path default_fonts_conf();

class PangoTextEngine final : public TextEngine {
 public:
  // Reads the fonts that `fonts_conf` names (a fontconfig file).
  static core::Result<std::unique_ptr<PangoTextEngine>> create(
      const std::filesystem::path& fonts_conf = default_fonts_conf());
  ~PangoTextEngine() override;
  PangoTextEngine(const PangoTextEngine&) = delete;
  PangoTextEngine& operator=(const PangoTextEngine&) = delete;

  std::optional<LaidOutText> layout(std::string_view text, const Font& font) override;

 private:
  PangoTextEngine(FcConfig* config, PangoFontMap* map, PangoContext* context)
      : config_(config), map_(map), context_(context) {}
  const PangoFontDescription* description(const Font& font);

  struct Format {
    std::string family;
    std::int32_t weight;
    float size;
    PangoFontDescription* description;
  };
  FcConfig* config_;
  PangoFontMap* map_;
  PangoContext* context_;
  std::vector<Format> formats_;
};

}  // namespace kiv::ui
