/*
 * Runs the dump against a fake platform whose variable, window corner and client offset the test
 * sets and whose written files stay in memory, then once against a real scratch folder. The centre
 * calculation and the JSON writer are also called on their own. Expected texts spell out indents,
 * commas and member order, because the file is read by other programs.
 */
#include "osk/src/dump.h"

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "osk/src/layout.h"
#include "osk/src/testing/built_in_board.h"
#include "osk/src/testing/fake_platform.h"

namespace kiv::osk {
namespace {

using testing::FakePlatform;
using testing::built_in_board;
using testing::install_built_in_board;

// The search resumes one byte after each hit, so overlapping matches would count too.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Dump, BuiltInBoardAtScaleOne) {
  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  FakePlatform p;
  p.corner = {0, 0};
  p.env["KIV_OSK_DUMP"] = "/tmp/keys.json";
  dump_key_positions(p, cell);
  const std::string& text = p.files["/tmp/keys.json"];
  // An object's opening brace stands on its own line, so this counts the keys. Of the 111, 107
  // have no name; the other four are Tab, Space, Backspace and Enter.
  EXPECT_EQ(count(text, "\n  {\n"), 111u);
  EXPECT_EQ(count(text, "\"key\": null"), 107u);
  // A backward search from position 0 can match only at the start, which makes this a prefix test.
  // Key 0's centre is (14 + 50) / 2 = 32 and (32 + 68) / 2 = 50.
  EXPECT_EQ(text.rfind("[\n  {\n    \"key\": null,\n    \"label\": \"\u0995\",\n    \"text\": \"\u0995\",\n"
                       "    \"x\": 32,\n    \"y\": 50\n  },\n  {\n",
                       0),
            0u);
  const std::string last =
      "  {\n    \"key\": \"enter\",\n    \"label\": \"Enter\",\n    \"text\": \"\",\n    \"x\": 387,\n"
      "    \"y\": 369\n  }\n]";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  // The joiners' texts are their raw bytes, never escapes.
  EXPECT_NE(text.find("\"label\": \"ZWNJ\",\n    \"text\": \"\xE2\x80\x8C\",\n    \"x\": 578,\n    \"y\": 198\n"),
            std::string::npos);
  EXPECT_NE(text.find("\"label\": \"ZWJ\",\n    \"text\": \"\xE2\x80\x8D\","), std::string::npos);
  EXPECT_NE(text.find("\"key\": \"space\",\n    \"label\": \"Space\",\n    \"text\": \"\","), std::string::npos);
  // The state is read once, then given back.
  EXPECT_EQ(p.lines("client to screen").size(), 1u);
  // Write access would be refused if the dump still held its read access.
  EXPECT_TRUE(cell.write());
}

TEST(Dump, CentresAreTakenFromTruncatedEdges) {
  const OskState state = built_in_board();
  EXPECT_EQ(key_centre(state.keys[0], 1.0f), (ui::PixelPoint{32, 50}));
  EXPECT_EQ(key_centre(state.keys[0], 1.25f), (ui::PixelPoint{39, 62}));  // edges 17 40 62 85

  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  FakePlatform p;
  p.corner = {-1000, 150};  // a monitor left of the primary one
  p.client_offset = {1100, 50};
  p.env["KIV_OSK_DUMP"] = "d";
  dump_key_positions(p, cell);
  // Key 0's centre (32, 50) moves by corner and offset to -1000 + 1100 + 32 = 132 and 150 + 50 +
  // 50 = 250. Comparing with the first "x" ties the match to the first object.
  EXPECT_EQ(p.files["d"].find("\"x\": 132,\n    \"y\": 250\n"), p.files["d"].find("\"x\""));
}

// Quote and backslash are escaped, while the slash and byte 0x7F pass unchanged. Control bytes
// take JSON's short form where there is one, otherwise four lowercase hex digits.
TEST(Dump, WriterEscapesMinimally) {
  EXPECT_EQ(dump_text({}), "[]");
  const std::string text = dump_text({{std::nullopt, "\"\\/\x7F", "\b\t\n\f\r\x01\x1F", {-3, 0}}});
  EXPECT_EQ(text,
            "[\n  {\n    \"key\": null,\n    \"label\": \"\\\"\\\\/\x7F\",\n"
            "    \"text\": \"\\b\\t\\n\\f\\r\\u0001\\u001f\",\n    \"x\": -3,\n    \"y\": 0\n  }\n]");
}

TEST(Dump, NothingWithoutAValidVariable) {
  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  FakePlatform unset;
  dump_key_positions(unset, cell);
  EXPECT_TRUE(unset.files.empty());
  EXPECT_TRUE(unset.lines("client to screen").empty());
  FakePlatform invalid;
  // The byte 0xFF occurs nowhere in valid UTF-8.
  invalid.env["KIV_OSK_DUMP"] = "keys\xFF.json";
  dump_key_positions(invalid, cell);
  EXPECT_TRUE(invalid.files.empty());
  EXPECT_TRUE(invalid.lines("write").empty());
  // Nor while the state is in use.
  FakePlatform busy;
  busy.env["KIV_OSK_DUMP"] = "keys.json";
  // Held to the end of the test, so the dump's read is refused; it then writes no file, not even
  // an empty list.
  const auto held = cell.write();
  dump_key_positions(busy, cell);
  EXPECT_TRUE(busy.files.empty());
}

// Sends writes past the fake's in-memory files to the platform's own code, while everything else
// stays faked.
class RealFiles : public FakePlatform {
 public:
  core::Status write_file(const std::filesystem::path& path, std::string_view content) override {
    return OskPlatform::write_file(path, content);
  }
};

TEST(Dump, WrittenInPlaceWithoutMakingFolders) {
  const std::filesystem::path dir = core::testing::scratch_folder();
  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  RealFiles p;
  const std::filesystem::path file = dir / "keys.json";
  {
    // Longer than the dump, so a write that did not empty the file first would leave x's behind
    // the closing bracket.
    const std::string longer(100000, 'x');
    ASSERT_TRUE(core::replace_file(file, longer));
  }
  p.env["KIV_OSK_DUMP"] = file.string();
  dump_key_positions(p, cell);
  const std::string text = core::read_text_file(file).value_or("");
  EXPECT_EQ(text.back(), ']');
  EXPECT_EQ(text.find("xx"), std::string::npos);  // nothing of the old content

  // An empty path and a missing folder write nothing and create nothing.
  for (const std::string& path : {std::string(), (dir / "missing" / "keys.json").string()}) {
    p.env["KIV_OSK_DUMP"] = path;
    dump_key_positions(p, cell);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace kiv::osk
