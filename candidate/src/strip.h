// The extras beside the candidates: the strip (suggested emoji numbered
// after the candidates, a divider, the five tab buttons), the picture row
// (suggested stickers and GIFs) and the tray that holds them under the
// bubble, or over it when the window sits above the caret.
//
// Used inside build_style on the UI thread. ArtShelf belongs to the
// candidate window's owner and lives as long as it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "candidate/src/style.h"

namespace kiv::candidate {

struct PictureSize {
  std::uint32_t width = 0, height = 0;
};

// The pixel size in the first 24 bytes of a PNG (big-endian at bytes 16 and
// 20) or a GIF (little-endian at bytes 6 and 8); none for anything else, a
// shorter header, or a zero side.
std::optional<PictureSize> picture_size(std::span<const std::uint8_t> header);

// The art files of the installation, and the width of their strip cells.
// The art folder is never changed while the keyboard runs, so each file's
// header is read once.
class ArtShelf {
 public:
  explicit ArtShelf(std::filesystem::path install_dir) : install_dir_(std::move(install_dir)) {}
  // The file's path in the art folder, as UTF-8.
  std::string path(std::string_view file_name) const;
  // 50 x width / height + 6 for a picture 50 DIPs high and 3 each side;
  // 76 when the file cannot be read or is no picture.
  float cell_width(std::string_view file_name);
  size_t header_reads() const { return reads_; }

 private:
  std::filesystem::path install_dir_;
  std::unordered_map<std::string, float> widths_;
  size_t reads_ = 0;
};

// One cell of a strip or picture row, placed later by place_text_runs.
struct StripCell {
  std::string key;
  ui::Content content;
  ui::ClickAction action;
  float width = 0, height = 0, gap = 0;
  bool selected = false;
  std::uint8_t layer = 2;
};

struct StripRow {
  std::vector<StripCell> cells;
  float width = 0, height = 0;  // sum of gaps and widths; the tallest cell
  void add(StripCell cell);
};

// The emoji (numbered from first_number + 1), the divider when there is
// an emoji, and the five tab buttons.
StripRow strip_cells(Style& s, const PanelContent& strip, size_t first_number);
// The sticker and GIF pictures, 56 DIPs high.
StripRow picture_cells(const PanelContent& strip, ArtShelf& art);
// The icon of tab button `kind` (0 Emoji .. 4 Clipboard).
ui::IconContent tab_icon(Style& s, std::uint8_t kind, ui::Color a, ui::Color b);
// One item per cell, left to right from x, each centred on a line of
// `line_height` from y.
void place_text_runs(StripRow cells, std::vector<ui::SceneItem>& scene, float x, float y,
                     float line_height, std::optional<ui::Entrance> entrance);

// "sticker-NAME.png" or "gif-NAME.gif".
std::string sticker_file(std::string_view name);
std::string gif_file(std::string_view name);

}  // namespace kiv::candidate
