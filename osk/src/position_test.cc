/*
 * Covers the position file from its text to the disk. The first tests call the parsing, writing,
 * choosing and path functions directly; the next run restore_position and save_position against
 * the fake platform, whose files live in a map and whose corner is both what a save reads and what
 * a restore sets. The last one swaps in the real file system to see what a save leaves in the
 * folder.
 */
#include "osk/src/position.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "osk/src/testing/fake_platform.h"

namespace kiv::osk {
namespace {

using testing::FakePlatform;

// Builds arrays one inside the other: nested(2) is "[[]]", two levels deep.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(PositionFile, ReadsTheCornerLeniently) {
  using P = std::optional<ui::PixelPoint>;
  // The accepted cases show the reduction to 32 bits: 9223372036854775807 has all its low bits set
  // and gives -1, while -9223372036854775808 has them clear and gives 0. The refused ones include
  // numbers written with a fraction or an exponent, even where the value is whole, a name in the
  // wrong case, a byte order mark and text after the object.
  const std::pair<std::string, P> cases[] = {
      {R"({"x":10,"y":20})", ui::PixelPoint{10, 20}},
      {" \r\n\t{ \"y\" : 20 ,\n \"x\" : 10 , \"w\": [1, {\"a\": null}] } \n", ui::PixelPoint{10, 20}},
      {R"({"x":1,"y":2,"x":-30})", ui::PixelPoint{-30, 2}},
      {R"({"x":4294967396,"y":-4294967396})", ui::PixelPoint{100, -100}},
      {R"({"x":9223372036854775807,"y":-9223372036854775808})", ui::PixelPoint{-1, 0}},
      {"{\"x\":1,\"y\":2,\"z\":" + nested(127) + "}", ui::PixelPoint{1, 2}},  // 128 levels in all
      // No stored corner.
      {"{\"x\":1,\"y\":2,\"z\":" + nested(128) + "}", P{}},
      {R"({"x":9223372036854775808,"y":0})", P{}},
      {R"({"x":18446744073709551615,"y":0})", P{}},
      {R"({"x":100000000000000000000,"y":0})", P{}},
      {R"({"x":100.0,"y":0})", P{}},
      {R"({"x":1e2,"y":0})", P{}},
      {R"({"x":-0,"y":0})", P{}},
      {R"({"x":"100","y":0})", P{}},
      {R"({"x":true,"y":0})", P{}},
      {R"({"x":null,"y":0})", P{}},
      {R"({"x":[1],"y":0})", P{}},
      {R"({"X":1,"y":0})", P{}},
      {R"({"x":1})", P{}},
      {R"({"x":1,"y":0,"x":"a"})", P{}},  // the last one counts
      {"[1,2]", P{}},
      {"\xEF\xBB\xBF{\"x\":1,\"y\":2}", P{}},
      {"", P{}},
      {R"({"x":1,"y":2} {})", P{}},
      {R"({"x":1,"y":2)", P{}},
  };
  for (const auto& [text, corner] : cases) EXPECT_EQ(read_stored_corner(text), corner) << text;
}

TEST(PositionFile, WrittenCompact) {
  EXPECT_EQ(position_text({-8, 1032}), R"({"x":-8,"y":1032})");
  // Both ends of the 32-bit range must survive being written and read back.
  const ui::PixelPoint extreme{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  EXPECT_EQ(read_stored_corner(position_text(extreme)), extreme);
}

TEST(PositionFile, ChoosesTheStoredOrTheDefaultCorner) {
  const ui::PixelRect work{0, 0, 1920, 1040};
  // The default for `work` and a window of 815 by 401: (1920 - 815) / 2 = 552 and 1040 - 401 - 24
  // = 615.
  const ui::PixelPoint def{552, 615};
  const int32_t max = std::numeric_limits<int32_t>::max();
  // The limits are inclusive: 1880 + 40 is exactly 1920 and 1000 + 40 exactly 1040, so that corner
  // passes, and one pixel more on either axis falls back to the default. In the larger window
  // (1920 - 1222) / 2 = 349 and 1040 - 601 - 24 = 415. Where the work area does not start at zero
  // both edges count: (100 + 2020 - 815) / 2 = 652.
  struct Case {
    ui::PixelRect work;
    int32_t w, h;
    std::optional<ui::PixelPoint> stored;
    ui::PixelPoint chosen;
  } cases[] = {
      {work, 815, 401, ui::PixelPoint{0, 0}, {0, 0}},
      {work, 815, 401, ui::PixelPoint{1880, 1000}, {1880, 1000}},
      {work, 815, 401, ui::PixelPoint{1881, 1000}, def},
      {work, 815, 401, ui::PixelPoint{1880, 1001}, def},
      {work, 815, 401, ui::PixelPoint{-1, 0}, def},
      {work, 815, 401, ui::PixelPoint{0, -1}, def},
      {work, 815, 401, std::nullopt, def},
      // The 24 pixels stay at every scale; only the size grows.
      {work, 1222, 601, std::nullopt, {349, 415}},
      {{100, 50, 2020, 1130}, 815, 401, std::nullopt, {652, 705}},
      // A zero work area passes no corner; the default truncates toward zero.
      {{}, 815, 401, ui::PixelPoint{0, 0}, {-407, -425}},
      // Sums do not wrap at the end of the range.
      {{0, 0, max, max}, 10, 10, ui::PixelPoint{max, max}, {(max - 10) / 2, max - 34}},
      // The default is used even outside the work area.
      {{0, 0, 640, 480}, 815, 401, std::nullopt, {-87, 55}},
  };
  for (const Case& c : cases) {
    // The -99 only fills the failure message when a case has no stored corner.
    EXPECT_EQ(choose_corner(c.work, c.w, c.h, c.stored), c.chosen)
        << (c.stored ? c.stored->x : -99) << "," << (c.stored ? c.stored->y : -99);
  }
}

TEST(PositionFile, PathFollowsTheUserFolder) {
  auto env = [](std::map<std::string, std::string> vars) -> core::EnvLookup {
    // The map is captured by value, because the returned lookup outlives the parameter it was
    // built from.
    return [vars](std::string_view name) -> std::optional<std::string> {
      const auto it = vars.find(std::string(name));
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  };
  // Absolute folders on this platform (on a drive on Windows).
  const std::filesystem::path appdata = std::filesystem::absolute("/srv/appdata");
  const std::filesystem::path home = std::filesystem::absolute("/home/u");
  EXPECT_EQ(position_file_path(env({{"APPDATA", appdata.string()}})), appdata / "Kiv" / "onscreen-keyboard.json");
  // Without APPDATA no Kiv folder lands in the current folder.
#ifdef _WIN32
  EXPECT_EQ(position_file_path(env({{"APPDATA", ""}, {"USERPROFILE", home.string()}})),
            home / "AppData" / "Roaming" / "Kiv" / "onscreen-keyboard.json");
#else
  EXPECT_EQ(position_file_path(env({{"APPDATA", ""}, {"HOME", home.string()}})),
            home / ".local" / "share" / "Kiv" / "onscreen-keyboard.json");
#endif
}

const std::filesystem::path kAppData = std::filesystem::absolute("/data");
// Built from kAppData, which must stay defined above it: globals in one source file are
// initialised in order of definition.
const std::filesystem::path kFile = kAppData / "Kiv" / "onscreen-keyboard.json";

// Without a text the file is absent from the fake's map, which stands for a missing file and
// differs from an empty one.
FakePlatform platform_with(std::optional<std::string> file) {
  FakePlatform p;
  p.env["APPDATA"] = kAppData.string();
  if (file) p.files[kFile] = *file;
  return p;
}

TEST(PositionFile, BadFilesGiveTheDefaultAndStayUntilTheNextSave) {
  const std::optional<std::string> files[] = {
      std::nullopt, "{\"x\":10,\"y\":\xFF}", "{\"x\":10,\"y\":20,\"d\":" + nested(200) + "}",
      R"({"x":10})", R"({"x":10,"y":)"};
  for (const auto& file : files) {
    FakePlatform p = platform_with(file);
    restore_position(p, {815, 401});
    EXPECT_EQ(p.corner, (ui::PixelPoint{552, 615})) << file.value_or("(missing)");
    // Restoring must not repair or remove a bad file: no replace is recorded, and the map holds
    // the file exactly when it held it before.
    EXPECT_TRUE(p.lines("replace").empty());
    EXPECT_EQ(p.files.count(kFile), file ? 1u : 0u);
    if (file) {
      EXPECT_EQ(p.files[kFile], *file);
    }
  }
}

TEST(PositionFile, SaveWritesTheWindowCornerAndRestoreUsesIt) {
  FakePlatform p = platform_with(std::nullopt);
  p.corner = {-8, 1032};
  // The left edge of -100 is what lets the saved x of -8 pass. Vertically 1032 + 40 = 1072 is
  // still within 1080, so the restore uses the stored corner and not the default.
  p.work = {-100, 0, 1920, 1080};
  save_position(p);
  EXPECT_EQ(p.files[kFile], R"({"x":-8,"y":1032})");
  restore_position(p, {815, 401});
  EXPECT_EQ(p.lines("place"), std::vector<std::string>{"place at (-8, 1032) size 815 x 401"});

  FakePlatform unreadable = platform_with(std::nullopt);
  // With no corner to read, the save must not create a file at all.
  unreadable.corner_unreadable = true;
  save_position(unreadable);
  EXPECT_TRUE(unreadable.files.empty());
}

// The port's own file roles, on the real file system.
class RealFiles : public FakePlatform {
 public:
  core::Result<std::string> read_file(const std::filesystem::path& path) override {
    // The qualified name calls the base class's default directly, past the fake's own version; an
    // unqualified call would come back to this override without end.
    return OskPlatform::read_file(path);
  }
  core::Status replace_file(const std::filesystem::path& path, std::string_view content) override {
    return OskPlatform::replace_file(path, content);
  }
};

TEST(PositionFile, SavedThroughATemporarySibling) {
  const std::filesystem::path dir = core::testing::scratch_folder();
  RealFiles p;
  p.env["APPDATA"] = dir.string();
  p.corner = {12, 34};
  save_position(p);  // creates the Kiv folder
  const std::filesystem::path file = dir / "Kiv" / "onscreen-keyboard.json";
  EXPECT_EQ(core::read_text_file(file).value_or(""), R"({"x":12,"y":34})");
  // Clears the corner so that 12, 34 can only come back from the file.
  p.corner = {};
  restore_position(p, {815, 401});
  EXPECT_EQ(p.corner, (ui::PixelPoint{12, 34}));
  // A save stores the corner as it is. Whether it suits the work area is decided at the next
  // restore, so a negative x is written like any other.
  p.corner = {-5, 6};
  save_position(p);
  EXPECT_EQ(core::read_text_file(file).value_or(""), R"({"x":-5,"y":6})");
  size_t entries = 0;
  // Counts what two saves left in the folder: the second must have replaced the first file, not
  // added another.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "Kiv")) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace kiv::osk
