/*
 * Builds font files as big-endian bytes. Each table is made in a buffer of its own, because the
 * headers in front of it need its length, and append_face() then lays the tables behind a
 * directory. font_bytes() holds a single face, while collection_bytes() appends several to one
 * buffer and fills in where each starts. Checksums and search hints stay zero, so the bytes suit a
 * reader that does not depend on them.
 */
#include "app/src/testing/font_writer.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "core/src/base/utf.h"

namespace kiv::app::testing {

namespace {

using Buffer = std::vector<std::uint8_t>;

// Keeps the low 16 bits only, so the counts, lengths and offsets written with it must stay below
// 65536.
void put16(Buffer& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}
void put32(Buffer& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
// Overwrites bytes that exist already: the buffer must reach at least to `at + 3`.
void set32(Buffer& out, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

Buffer name_table(const std::vector<NameSpec>& names) {
  Buffer t;
  put16(t, 0);
  put16(t, std::uint32_t(names.size()));
  // The strings start after a 6-byte header and 12 bytes a record, so at 30 for two names.
  put16(t, std::uint32_t(6 + 12 * names.size()));
  std::string storage;
  for (const NameSpec& n : names) {
    put16(t, n.platform);
    put16(t, n.encoding);
    put16(t, n.language);
    put16(t, n.id);
    put16(t, std::uint32_t(n.bytes.size()));
    // The offset counts from the start of the strings and is taken before this name is added, so
    // the first is 0.
    put16(t, std::uint32_t(storage.size()));
    storage += n.bytes;
  }
  t.insert(t.end(), storage.begin(), storage.end());
  return t;
}

// Written with any format number, so that a test can give a map whose
// number the reader does not take.
Buffer format4(std::vector<Segment> segments, std::uint16_t format) {
  // A reader searches the end codes in ascending order; sorting by first code gives that as long
  // as the segments do not overlap.
  std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.first < b.first; });
  // Format 4 has to end with a segment for 0xFFFF. Its delta comes out as (0 - 0xFFFF) & 0xFFFF =
  // 1, which takes 0xFFFF round to glyph 0, the missing glyph.
  segments.push_back({0xFFFF, 0xFFFF, 0, false});
  const size_t n = segments.size();
  Buffer ends, starts, deltas, ranges, glyphs;
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = segments[i];
    put16(ends, s.last);
    put16(starts, s.first);
    if (s.through_array) {
      // No delta, since the array holds the final glyph numbers. With n = 3, i = 1 and no glyphs
      // yet, the offset is 4 bytes: this entry and the one after it.
      put16(deltas, 0);
      // From this segment's idRangeOffset entry to its first glyph entry.
      put16(ranges, std::uint32_t(2 * (n - i) + glyphs.size()));
      for (char32_t c = s.first; c <= s.last; ++c) put16(glyphs, s.glyph + (c - s.first));
    } else {
      // The delta wraps at 65536: 'A' (65) to glyph 3 gives 0xFFC2, and 65 + 0xFFC2 comes back to
      // 3.
      put16(deltas, (s.glyph - s.first) & 0xFFFF);
      put16(ranges, 0);
    }
  }
  Buffer t;
  put16(t, format);
  // 14 bytes of header, 2 of padding after the end codes, and 8 a segment over the four arrays:
  // two segments without glyphs make 32.
  put16(t, std::uint32_t(16 + 8 * n + glyphs.size()));
  put16(t, 0);
  put16(t, std::uint32_t(2 * n));
  put16(t, 0);
  put16(t, 0);
  put16(t, 0);
  t.insert(t.end(), ends.begin(), ends.end());
  put16(t, 0);
  for (const Buffer* part : {&starts, &deltas, &ranges, &glyphs}) t.insert(t.end(), part->begin(), part->end());
  return t;
}

// Groups keep the order given, unlike in format4(), so the caller passes them ascending.
// `through_array` has no effect here.
Buffer format12(const std::vector<Segment>& segments) {
  Buffer t;
  put16(t, 12);
  put16(t, 0);
  put32(t, std::uint32_t(16 + 12 * segments.size()));
  put32(t, 0);
  put32(t, std::uint32_t(segments.size()));
  for (const Segment& s : segments) {
    put32(t, s.first);
    put32(t, s.last);
    put32(t, s.glyph);
  }
  return t;
}

Buffer cmap_table(const std::vector<CharMapSpec>& maps) {
  Buffer header, bodies;
  put16(header, 0);
  put16(header, std::uint32_t(maps.size()));
  // Offsets count from the start of this table: with two maps the first body is at 4 + 16 = 20.
  const size_t bodies_at = 4 + 8 * maps.size();
  for (const CharMapSpec& m : maps) {
    put16(header, m.platform);
    put16(header, m.encoding);
    put32(header, std::uint32_t(bodies_at + bodies.size()));
    const Buffer body = m.format == 12 ? format12(m.segments) : format4(m.segments, m.format);
    bodies.insert(bodies.end(), body.begin(), body.end());
  }
  header.insert(header.end(), bodies.begin(), bodies.end());
  return header;
}

// A face written at the end of `out`, its table offsets counted from the
// start of `out`.
void append_face(Buffer& out, const FaceSpec& face) {
  std::vector<std::pair<std::string, Buffer>> tables;
  // Tables are added in ascending order of tag, as a font's directory lists them.
  tables.emplace_back("cmap", cmap_table(face.maps));
  if (face.fvar) tables.emplace_back("fvar", Buffer{0, 1, 0, 0, 0, 16, 0, 2, 0, 0, 0, 20, 0, 0, 0, 0});
  tables.emplace_back("name", name_table(face.names));
  const size_t start = out.size();
  put32(out, face.version);
  put16(out, std::uint32_t(tables.size()));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  size_t at = start + 12 + 16 * tables.size();
  for (const auto& [tag, body] : tables) {
    out.insert(out.end(), tag.begin(), tag.end());
    put32(out, 0);
    put32(out, std::uint32_t(at));
    put32(out, std::uint32_t(body.size()));
    // Rounds up to a multiple of four, so a 30-byte table takes 32, while the directory keeps the
    // true length. This matches the padding below only because each face starts at a multiple of
    // four.
    at += (body.size() + 3) & ~size_t(3);
  }
  for (const auto& [tag, body] : tables) {
    out.insert(out.end(), body.begin(), body.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
}

}  // namespace

NameSpec windows_name(std::uint16_t id, std::string_view text, std::uint16_t language) {
  std::string bytes;
  for (const char16_t unit : core::utf8_to_utf16(text)) {
    bytes.push_back(char(unit >> 8));
    bytes.push_back(char(unit & 0xFF));
  }
  return {3, 1, language, id, std::move(bytes)};
}

NameSpec raw_name(std::uint16_t platform, std::uint16_t encoding, std::uint16_t id, std::string bytes,
                  std::uint16_t language) {
  return {platform, encoding, language, id, std::move(bytes)};
}

FaceSpec named_face(std::string_view family, std::string_view full_name, bool bangla) {
  FaceSpec face;
  face.names.push_back(windows_name(1, family));
  if (!full_name.empty()) face.names.push_back(windows_name(4, full_name));
  CharMapSpec map;
  map.segments.push_back({U'A', U'Z', 3});
  if (bangla) map.segments.push_back({U'\u0985', U'\u09BE', 40});
  face.maps.push_back(std::move(map));
  return face;
}

std::vector<std::uint8_t> font_bytes(const FaceSpec& face) {
  Buffer out;
  append_face(out, face);
  return out;
}

std::vector<std::uint8_t> collection_bytes(const std::vector<FaceSpec>& faces) {
  Buffer out = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  put32(out, std::uint32_t(faces.size()));
  const size_t offsets_at = out.size();
  // Room for the offsets comes first, as a face's start is known only once those before it are
  // written. With two faces the first starts at 12 + 8 = 20.
  out.resize(out.size() + 4 * faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    set32(out, offsets_at + 4 * i, std::uint32_t(out.size()));
    append_face(out, faces[i]);
  }
  return out;
}

void write_font(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kiv::app::testing
