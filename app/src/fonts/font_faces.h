// What the font commands take from the faces of a font file: the family
// and full names, whether the face covers Bangla, whether it is variable.
// Pure functions over bytes and paths; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/fonts/font_file.h"

namespace kiv::app {

// Font files above this size are never parsed by the catalogue or the scan.
inline constexpr std::uintmax_t kMaxFontFileSize = 40'000'000;

struct FontFace {
  std::string family;      // typographic family name, else family name
  std::string full_name;   // the full font name, else the family name
  bool covers_bangla = false;  // maps U+0995 and U+09BE to glyphs
  bool variable = false;       // has a font-variations table
  bool operator==(const FontFace&) const = default;
};

// The first usable name for the IDs in order. Only Unicode-encoded records
// count (platform 0, or platform 3 with encoding 0 or 1). For each ID the
// first such record in US English (0x0409) is taken, else the first in any
// language; it is used when it decodes as UTF-16 big-endian and is not
// blank, untrimmed. An English record that is blank or does not decode
// moves the lookup to the next ID at once.
std::optional<std::string> face_name(const ParsedFace& face, std::initializer_list<std::uint16_t> ids);

// None for a face without a family name (IDs 16, then 1).
std::optional<FontFace> font_face(const ParsedFace& face);

// The faces of a file's bytes in face order; faces that do not parse or
// have no family name are passed over.
std::vector<FontFace> parse_font_faces(core::Bytes data);

// The faces of a file: none when it is missing, unreadable or above
// kMaxFontFileSize.
std::vector<FontFace> read_font_faces(const std::filesystem::path& path);

// A ".ttf", ".otf" or ".ttc" file by its name's extension, in any letter
// case. A name whose only "." comes first (".ttf") has no extension.
bool is_font_file(const std::filesystem::path& path);

// The last component of a path as text, with what is not valid Unicode
// replaced by U+FFFD.
std::string file_name_text(const std::filesystem::path& path);
// A path from UTF-8 text (a file name of fonts.json).
std::filesystem::path path_from_text(std::string_view text);

}  // namespace kiv::app
