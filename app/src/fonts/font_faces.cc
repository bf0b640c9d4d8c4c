/*
 * Reads names, Bangla coverage and the variable flag out of font files, and converts file names to
 * and from text. A path goes through read_font_faces to parse_font_faces, which parses each face
 * and turns it into a FontFace through font_face and face_name. Failures shrink the result instead
 * of being reported. The returned FontFace values own their strings, so they may outlive the file
 * buffer that the parsed faces view.
 */
#include "app/src/fonts/font_faces.h"

#include <system_error>

#include "app/src/online/named_lock.h"
#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// Platform 3 encoding 0 is the symbol encoding, whose names are UTF-16 as well, so this set
// differs from the character-map one in font_file.cc.
bool is_unicode_encoded(const NameRecord& r) {
  return r.platform == 0 || (r.platform == 3 && (r.encoding == 0 || r.encoding == 1));
}

// Strict big-endian UTF-16: an odd length or a lone surrogate does not
// decode.
std::optional<std::string> decode_utf16be(core::Bytes text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char32_t unit = char32_t(text[i]) << 8 | text[i + 1];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= text.size()) return std::nullopt;
      const char32_t low = char32_t(text[i + 2]) << 8 | text[i + 3];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // A pair adds ten bits from each half to 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of i below skips the low half.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    core::append_utf8(out, unit);
  }
  return out;
}

}  // namespace

std::optional<std::string> face_name(const ParsedFace& face, std::initializer_list<std::uint16_t> ids) {
  for (const std::uint16_t id : ids) {
    const NameRecord* chosen = nullptr;
    for (const NameRecord& r : face.names()) {
      if (r.name_id != id || !is_unicode_encoded(r)) continue;
      if (r.language == 0x0409) {
        chosen = &r;
        break;
      }
      if (chosen == nullptr) chosen = &r;
    }
    if (chosen == nullptr) continue;
    std::optional<std::string> text = decode_utf16be(chosen->text);
    if (text && !core::trim(*text).empty()) return text;
  }
  return std::nullopt;
}

std::optional<FontFace> font_face(const ParsedFace& face) {
  std::optional<std::string> family = face_name(face, {16, 1});
  if (!family) return std::nullopt;
  FontFace out;
  // Copies *family as the fallback, so it has to run before the move on the next line.
  out.full_name = face_name(face, {4}).value_or(*family);
  out.family = std::move(*family);
  // One consonant, KA, and one vowel sign, AA, stand in for the whole script; a font with just one
  // of them does not count.
  out.covers_bangla = face.has_glyph(U'\u0995') && face.has_glyph(U'\u09BE');
  out.variable = face.variable();
  return out;
}

std::vector<FontFace> parse_font_faces(core::Bytes data) {
  std::vector<FontFace> faces;
  const std::uint32_t count = claimed_face_count(data);
  for (std::uint32_t i = 0; i < count; ++i) {
    // A collection may claim billions of faces: once an offset entry lies
    // past the data, so do all later ones.
    if (count > 1 && !BeBytes(data).holds(12 + 4 * std::uint64_t(i), 4)) break;
    std::optional<ParsedFace> face = parse_face(data, i);
    if (!face) continue;
    if (std::optional<FontFace> f = font_face(*face)) faces.push_back(std::move(*f));
  }
  return faces;
}

std::vector<FontFace> read_font_faces(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // The size is checked before the read, so an oversized file is not loaded into memory.
  if (ec || size > kMaxFontFileSize) return {};
  core::Result<std::string> bytes = core::read_file_bytes(path);
  if (!bytes) return {};
  return parse_font_faces(core::as_bytes(*bytes));
}

bool is_font_file(const fs::path& path) {
  // Bytes that are not Unicode become U+FFFD, which no extension matches.
  const std::string name = file_name_text(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return false;
  const std::string lower = core::ascii_lowercase(std::string_view(name).substr(dot + 1));
  return lower == "ttf" || lower == "otf" || lower == "ttc";
}

std::string file_name_text(const fs::path& path) { return path_text(path.filename()); }

// Going through u8string makes the path constructor read the bytes as UTF-8; on Windows a plain
// std::string would be read in the system code page.
fs::path path_from_text(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

}  // namespace kiv::app
