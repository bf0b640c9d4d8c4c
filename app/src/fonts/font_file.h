// The font file reader: what the font commands need of TrueType and
// OpenType files (.ttf, .otf) and collections (.ttc). For each face: its
// name records, a character-to-glyph lookup over the Unicode character maps
// (formats 4 and 12) and whether it has a font-variations table.
//
// Every offset is checked against the data before it is followed: a corrupt
// file gives fewer faces, names or glyphs, never a read past its end. A
// ParsedFace views the bytes it was parsed from, which must outlive it. It
// never changes after parsing; any thread may read it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/src/fonts/font_bytes.h"

namespace kiv::app {

struct NameRecord {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint16_t language = 0;
  std::uint16_t name_id = 0;
  core::Bytes text;  // as stored: big-endian UTF-16 for the Unicode platforms
};

class ParsedFace {
 public:
  // The name table's records in table order; a record whose text lies
  // outside the table is left out.
  const std::vector<NameRecord>& names() const { return names_; }
  // The glyph of `c` in the first Unicode character map (platform 0, or
  // platform 3 with encoding 1 or 10) of format 4 or 12 that maps it, in
  // table order; 0 when none does.
  std::uint32_t glyph(char32_t c) const;
  bool has_glyph(char32_t c) const { return glyph(c) != 0; }
  // Whether the face has an `fvar` table.
  bool variable() const { return variable_; }

 private:
  friend std::optional<ParsedFace> parse_face(core::Bytes data, std::uint32_t index);
  struct CharMap {
    std::uint16_t format = 0;
    BeBytes table;  // from the subtable's start to the end of the cmap table
  };

  std::vector<NameRecord> names_;
  std::vector<CharMap> maps_;
  bool variable_ = false;
};

// How many faces the data holds by its header: a collection ("ttcf", at
// least 12 bytes) gives its count, which may be 0; any other data 1.
std::uint32_t claimed_face_count(core::Bytes data);

// Face `index` of the data; none when it does not parse: a collection
// whose offset entry for it (or the face it points at) lies past the data,
// an index above 0 outside a collection, an unknown sfnt version, a table
// directory that runs past the end. A table whose range lies past the end
// is taken as missing.
std::optional<ParsedFace> parse_face(core::Bytes data, std::uint32_t index);

}  // namespace kiv::app
