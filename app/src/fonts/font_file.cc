/*
 * Turns raw font bytes into a ParsedFace and answers glyph lookups from it. parse_face finds the
 * face's table directory, at the start of the data or through a collection's offset list, then
 * collects name records, Unicode character maps and the fvar flag. Glyph lookups come later and
 * decode the stored map views anew at each call. A failed bounds check on a single table, name or
 * map drops just that part, while one on the directory drops the face.
 */
#include "app/src/fonts/font_file.h"

namespace kiv::app {

namespace {

// Packs four characters as they read big-endian from a file: "ttcf" becomes 0x74746366. The array
// size of 5 makes a literal of another length fail to compile.
constexpr std::uint32_t tag(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t kCollection = tag("ttcf");
constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kOpenType = tag("OTTO");
constexpr std::uint32_t kAppleTrueType = tag("true");

struct TableDirectory {
  BeBytes data;
  std::uint64_t records_at = 0;
  std::uint16_t count = 0;

  // The first table with this tag, when its range lies inside the data.
  std::optional<BeBytes> find(std::uint32_t wanted) const {
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t at = records_at + 16 * std::uint64_t(i);
      if (data.u32(at) != wanted) continue;
      const std::optional<std::uint32_t> offset = data.u32(at + 8);
      const std::optional<std::uint32_t> length = data.u32(at + 12);
      if (!offset || !length) return std::nullopt;
      return data.sub(*offset, *length);
    }
    return std::nullopt;
  }
};

std::optional<TableDirectory> table_directory(BeBytes data, std::uint64_t at) {
  const std::optional<std::uint32_t> version = data.u32(at);
  if (version != kTrueType && version != kOpenType && version != kAppleTrueType) return std::nullopt;
  const std::optional<std::uint16_t> count = data.u16(at + 4);
  // Needs the 12-byte header and 16 bytes per record, so find can read each of the count records
  // in bounds.
  if (!count || !data.holds(at + 12, 16 * std::uint64_t(*count))) return std::nullopt;
  return TableDirectory{data, at + 12, *count};
}

std::vector<NameRecord> name_records(BeBytes table) {
  std::vector<NameRecord> out;
  const std::optional<std::uint16_t> format = table.u16(0);
  const std::optional<std::uint16_t> count = table.u16(2);
  const std::optional<std::uint16_t> storage_at = table.u16(4);
  if (!format || *format > 1 || !count || !storage_at) return out;
  // This check covers all the records, so the unconditional dereferences in the loop have values.
  if (!table.holds(6, 12 * std::uint64_t(*count))) return out;
  const std::optional<BeBytes> storage = table.from(*storage_at);
  if (!storage) return out;
  out.reserve(*count);
  for (std::uint16_t i = 0; i < *count; ++i) {
    const std::uint64_t at = 6 + 12 * std::uint64_t(i);
    const std::optional<BeBytes> text = storage->sub(*table.u16(at + 10), *table.u16(at + 8));
    if (!text) continue;
    out.push_back({*table.u16(at), *table.u16(at + 2), *table.u16(at + 4), *table.u16(at + 6), text->bytes()});
  }
  return out;
}

bool is_unicode_map(std::uint16_t platform, std::uint16_t encoding) {
  return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

std::uint32_t format4_glyph(const BeBytes& t, char32_t c) {
  if (c > 0xFFFF) return 0;
  const std::optional<std::uint16_t> seg_x2 = t.u16(6);
  if (!seg_x2) return 0;
  const std::uint64_t segs = *seg_x2 / 2;
  const std::uint64_t ends_at = 14;
  // The 2 extra bytes skip a padding field after the end codes. With two segments the four arrays
  // start at 14, 20, 24 and 28.
  const std::uint64_t starts_at = ends_at + 2 * segs + 2;
  const std::uint64_t deltas_at = starts_at + 2 * segs;
  const std::uint64_t ranges_at = deltas_at + 2 * segs;
  for (std::uint64_t i = 0; i < segs; ++i) {
    const std::optional<std::uint16_t> end = t.u16(ends_at + 2 * i);
    if (!end) return 0;
    // The format sorts segments by end code, so the first one ending at or after c is the only
    // candidate; if it starts after c, the character is unmapped.
    if (*end < c) continue;
    const std::optional<std::uint16_t> start = t.u16(starts_at + 2 * i);
    const std::optional<std::uint16_t> delta = t.u16(deltas_at + 2 * i);
    const std::optional<std::uint16_t> range = t.u16(ranges_at + 2 * i);
    if (!start || !delta || !range || *start > c) return 0;
    // The delta works modulo 65536, so it can act as a negative step: 0x0995 + 0xF670 = 0x10005,
    // which gives glyph 5.
    if (*range == 0) return (c + *delta) & 0xFFFF;
    // The range value is a byte distance from its own slot. With two segments, i = 0, range 4 and
    // c three past start, the glyph is read at 28 + 4 + 6 = 38.
    const std::optional<std::uint16_t> glyph = t.u16(ranges_at + 2 * i + *range + 2 * std::uint64_t(c - *start));
    // A stored 0 means no glyph and must return before the delta could turn it into a nonzero
    // number.
    if (!glyph || *glyph == 0) return 0;
    return (*glyph + *delta) & 0xFFFF;
  }
  return 0;
}

std::uint32_t format12_glyph(const BeBytes& t, char32_t c) {
  const std::optional<std::uint32_t> groups = t.u32(12);
  if (!groups) return 0;
  for (std::uint64_t i = 0; i < *groups; ++i) {
    const std::uint64_t at = 16 + 12 * i;
    if (!t.holds(at, 12)) return 0;
    const std::uint32_t start = *t.u32(at);
    const std::uint32_t end = *t.u32(at + 4);
    if (c < start || c > end) continue;
    // A group maps a run of characters to consecutive glyphs: start 0x980 with first glyph 10
    // sends 0x995 to 10 + 21 = 31.
    return *t.u32(at + 8) + (c - start);
  }
  return 0;
}

}  // namespace

std::uint32_t ParsedFace::glyph(char32_t c) const {
  for (const CharMap& map : maps_) {
    const std::uint32_t g = map.format == 4 ? format4_glyph(map.table, c) : format12_glyph(map.table, c);
    if (g != 0) return g;
  }
  return 0;
}

std::uint32_t claimed_face_count(core::Bytes data) {
  const BeBytes bytes(data);
  if (bytes.u32(0) != kCollection) return 1;
  // A "ttcf" header too short to hold the count claims 1 face, which parse_face then rejects.
  return bytes.u32(8).value_or(1);
}

std::optional<ParsedFace> parse_face(core::Bytes data, std::uint32_t index) {
  const BeBytes bytes(data);
  std::uint64_t at = 0;
  if (bytes.u32(0) == kCollection) {
    const std::optional<std::uint32_t> count = bytes.u32(8);
    if (!count || index >= *count) return std::nullopt;
    const std::optional<std::uint32_t> offset = bytes.u32(12 + 4 * std::uint64_t(index));
    if (!offset) return std::nullopt;
    at = *offset;
  } else if (index != 0) {
    return std::nullopt;
  }
  // Gets the whole data, not a slice from the face on, because table offsets in a collection count
  // from the start of the file.
  const std::optional<TableDirectory> tables = table_directory(bytes, at);
  if (!tables) return std::nullopt;

  ParsedFace face;
  if (const std::optional<BeBytes> name = tables->find(tag("name"))) face.names_ = name_records(*name);
  if (const std::optional<BeBytes> cmap = tables->find(tag("cmap"))) {
    const std::optional<std::uint16_t> count = cmap->u16(2);
    for (std::uint16_t i = 0; count && i < *count; ++i) {
      const std::uint64_t record = 4 + 8 * std::uint64_t(i);
      const std::optional<std::uint16_t> platform = cmap->u16(record);
      const std::optional<std::uint16_t> encoding = cmap->u16(record + 2);
      const std::optional<std::uint32_t> offset = cmap->u32(record + 4);
      if (!platform || !encoding || !offset) break;
      if (!is_unicode_map(*platform, *encoding)) continue;
      const std::optional<BeBytes> subtable = cmap->from(*offset);
      const std::optional<std::uint16_t> format = subtable ? subtable->u16(0) : std::nullopt;
      // An empty format equals neither number, so subtable holds a value whenever it is
      // dereferenced here.
      if (format == 4 || format == 12) face.maps_.push_back({*format, *subtable});
    }
  }
  face.variable_ = tables->find(tag("fvar")).has_value();
  return face;
}

}  // namespace kiv::app
