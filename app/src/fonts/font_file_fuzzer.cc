// Fuzzes the font file reader: the faces of the input as a file, each face
// index the header claims (up to a few), their names and glyph lookups.
// Seeds in fuzz_seeds/: small faces and collections from the tests' writer.
#include <cstddef>
#include <cstdint>

#include "app/src/fonts/font_faces.h"
#include "app/src/fonts/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiv::app;
  const kiv::core::Bytes bytes(data, size);
  (void)parse_font_faces(bytes);
  const std::uint32_t claimed = claimed_face_count(bytes);
  for (std::uint32_t i = 0; i < claimed && i < 4; ++i) {
    const std::optional<ParsedFace> face = parse_face(bytes, i);
    if (!face) continue;
    (void)face_name(*face, {16, 1, 4, 2});
    for (const char32_t c : {U'\u0995', U'\u09BE', U'A', U'\uFFFF', U'\U0001F600'}) (void)face->glyph(c);
  }
  return 0;
}
