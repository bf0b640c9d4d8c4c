// For tests and fuzz seeds: writes small font files with just what the
// font reader looks at: name records on any platform, encoding and
// language (also blank or undecodable ones), character maps of formats 4
// and 12, an optional `fvar` table, and collections of such faces.
// Truncated and corrupt files are these bytes cut or changed by the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::app::testing {

struct NameSpec {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  std::uint16_t language = 0x0409;
  std::uint16_t id = 1;
  std::string bytes;  // stored as given
};

// A Windows (3, 1) record of `text` as UTF-16 big-endian.
NameSpec windows_name(std::uint16_t id, std::string_view text, std::uint16_t language = 0x0409);
// A record of raw bytes on any platform.
NameSpec raw_name(std::uint16_t platform, std::uint16_t encoding, std::uint16_t id, std::string bytes,
                  std::uint16_t language = 0x0409);

// Maps first..last to glyph, glyph + 1, ...; `through_array` writes a
// format 4 segment through its glyph array rather than a delta.
struct Segment {
  char32_t first = 0;
  char32_t last = 0;
  std::uint32_t glyph = 1;
  bool through_array = false;
};

struct CharMapSpec {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  std::uint16_t format = 4;  // 4 or 12
  std::vector<Segment> segments;
};

struct FaceSpec {
  std::vector<NameSpec> names;
  std::vector<CharMapSpec> maps;
  bool fvar = false;
  std::uint32_t version = 0x00010000;  // or "OTTO", "true"
};

// A face named `family` (name ID 1) with the full name (ID 4, left out
// when empty) that maps U+0995 and U+09BE unless `bangla` is false (then
// only Latin letters).
FaceSpec named_face(std::string_view family, std::string_view full_name = "", bool bangla = true);

std::vector<std::uint8_t> font_bytes(const FaceSpec& face);
std::vector<std::uint8_t> collection_bytes(const std::vector<FaceSpec>& faces);

// Creates the folders and writes the bytes.
void write_font(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kiv::app::testing
