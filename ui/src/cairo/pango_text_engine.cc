/*
 * Turns text and a font into a measured Pango layout. create builds a chain: a private fontconfig
 * configuration, a FreeType font map reading it, and a context with the language and font options.
 * layout then makes a PangoLayout from that context, using font descriptions that description
 * caches in formats_.
 */
#include "ui/src/cairo/pango_text_engine.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>

#include "core/src/base/utf.h"

namespace kiv::ui {

// An unmapped name comes back as a view of the caller's own characters, so description copies the
// result before passing Pango a terminated string.
std::string_view linux_family(std::string_view family) {
  if (family == kBanglaFamily) return "Noto Sans Bengali";
  if (family == kLatinFamily) return "Noto Sans";
  if (family == kEmojiFamily) return "Noto Color Emoji";
  return family;
}

std::filesystem::path default_fonts_conf() { return KIV_FONTS_CONF; }

core::Result<std::unique_ptr<PangoTextEngine>> PangoTextEngine::create(
    const std::filesystem::path& fonts_conf) {
  FcConfig* config = FcConfigCreate();
  if (!config) return core::Error::io("fontconfig cannot start");
  // FcTrue makes an absent file a failure instead of an empty configuration.
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(fonts_conf.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return core::Error::io("cannot read the font configuration " + fonts_conf.string());
  }
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) {
    FcConfigDestroy(config);
    return core::Error::io("pango has no FreeType font map");
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  PangoContext* context = pango_font_map_create_context(map);
  pango_context_set_language(context, pango_language_from_string("bn-bd"));
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return std::unique_ptr<PangoTextEngine>(new PangoTextEngine(config, map, context));
}

// Layouts handed out may outlive the engine: each copied its description and holds the context,
// which holds the map.
PangoTextEngine::~PangoTextEngine() {
  for (Format& f : formats_) pango_font_description_free(f.description);
  g_object_unref(context_);
  g_object_unref(map_);
  FcConfigDestroy(config_);
}

// Matches on name, weight and size as the caller gave them, before mapping or clamping; the
// returned pointer stays good until the destructor, however the vector grows.
const PangoFontDescription* PangoTextEngine::description(const Font& font) {
  for (const Format& f : formats_) {
    if (f.weight == font.weight && f.size == font.size && f.family == font.family) {
      return f.description;
    }
  }
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, std::string(linux_family(font.family)).c_str());
  pango_font_description_set_weight(d, PangoWeight(std::clamp(font.weight, 100, 1000)));
  pango_font_description_set_style(d, PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(d, PANGO_STRETCH_NORMAL);
  // Absolute size is in pixels, not points, so no resolution enters: 20 becomes 20480 Pango units.
  pango_font_description_set_absolute_size(d, double(font.size) * PANGO_SCALE);
  formats_.push_back({std::string(font.family), font.weight, font.size, d});
  return d;
}

std::optional<LaidOutText> PangoTextEngine::layout(std::string_view text, const Font& font) {
  // Written as a negation so that a NaN size, which could never match a cached format, is refused
  // too.
  if (!(font.size > 0) || font.size > 4096) return std::nullopt;
  // Pango takes only well-formed UTF-8; malformed bytes show as U+FFFD.
  const std::string clean = core::is_valid_utf8(text)
                                ? std::string(text)
                                : core::utf32_to_utf8(core::utf8_to_utf32(text));
  PangoLayout* layout = pango_layout_new(context_);
  if (!layout) return std::nullopt;
  auto owned = std::make_shared<PangoTextLayout>(layout);
  pango_layout_set_font_description(layout, description(font));
  pango_layout_set_width(layout, -1);
  pango_layout_set_text(layout, clean.data(), int(clean.size()));
  PangoRectangle logical;
  // The logical extents, unlike the ink ones, count trailing spaces. They are in Pango units: a
  // width of 20480 is returned as 20.
  pango_layout_get_extents(layout, nullptr, &logical);
  const float scale = 1.0f / PANGO_SCALE;
  return LaidOutText{std::move(owned), float(logical.width) * scale,
                     float(logical.height) * scale,
                     float(pango_layout_get_baseline(layout)) * scale};
}

}  // namespace kiv::ui
