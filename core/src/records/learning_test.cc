/*
 * Checks the learning records as text and as files. The plain tests feed literals to the readers
 * and compare records or error details. The LearningFiles tests pass the output of write_learned
 * to replace_file inside a scratch folder, then look at what is on disk, including whether a
 * temporary file remains.
 */
#include "core/src/records/learning.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

class LearningFiles : public testing::ScratchFolder {
 protected:
  // Binary mode keeps the bytes as given. The parent folder must already exist, since opening a
  // stream does not create it.
  void put(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Counts the direct entries of a folder, subfolders included, without going into them.
  size_t files_in(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
};

// The accepted counts include both ends of the range, 0 and 4294967295. For a word given twice, 3
// and then 5, the record holds 5.
TEST(Learned, ReadForms) {
  struct Case {
    const char* text;
    Learned expected;
  } cases[] = {
      {"{}", {}},
      {R"({"seeded":true})", {{}, {}, {}, true}},
      {R"({"words":{"ami":3,"ami":5}})", {{{"ami", 5}}, {}, {}, false}},
      {R"({"pairs":{"ami tumi":4294967295},"newWords":{"se":0}})", {{}, {{"ami tumi", 4294967295u}}, {{"se", 0}}, false}},
      {R"([{"a":1},{},{"b":2}])", {{{"a", 1}}, {}, {{"b", 2}}, false}},
  };
  for (const auto& c : cases) {
    auto l = read_learned(c.text);
    ASSERT_TRUE(l.ok()) << c.text << ": " << l.error().detail;
    EXPECT_EQ(*l, c.expected) << c.text;
  }
  // In order: a record field given twice, a count one past the 32-bit maximum, a fraction, a
  // negative, a null, an array in place of a map, empty text, and five array values for four
  // fields.
  for (const char* bad : {R"({"words":{},"words":{}})", R"({"words":{"a":4294967296}})",
                          R"({"words":{"a":1.5}})", R"({"words":{"a":-1}})", R"({"words":{"a":null}})",
                          R"({"words":[]})", "", R"([{},{},{},false,1])"}) {
    EXPECT_FALSE(read_learned(bad).ok()) << bad;
  }
}

TEST_F(LearningFiles, WriteLearnedCreatesTheFolderAndReadsBack) {
  const fs::path path = dir_ / "new" / "deeper" / "learned.json";
  // With at most one entry in each map, the exact text expected below does not depend on the
  // iteration order of an unordered_map.
  Learned l{{{"আমি", 3}}, {}, {{"সে", 1}}, true};
  ASSERT_TRUE(replace_file(path, write_learned(l)).ok());
  auto text = read_text_file(path);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value_or(""), "{\n  \"words\": {\n    \"আমি\": 3\n  },\n  \"pairs\": {},\n  \"newWords\": {\n"
                       "    \"সে\": 1\n  },\n  \"seeded\": true\n}");
  auto back = read_learned(text.value_or(""));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, l);
  EXPECT_EQ(files_in(path.parent_path()), 1u);  // no temporary left behind
}

TEST_F(LearningFiles, WriteLearnedFailsWithoutTouchingTheTarget) {
  // A plain file named "file" stands where the target's parent folder would have to be, so the
  // folder cannot be created.
  put(dir_ / "file", "x");
  EXPECT_FALSE(replace_file(dir_ / "file" / "learned.json", write_learned(Learned{})).ok());
  // A target that is a folder cannot be replaced; the folder stays.
  fs::create_directories(dir_ / "learned.json" / "inside");
  EXPECT_FALSE(replace_file(dir_ / "learned.json", write_learned(Learned{})).ok());
  EXPECT_TRUE(fs::is_directory(dir_ / "learned.json" / "inside"));
  // The two entries are "file" and the folder "learned.json"; a leftover temporary would make
  // three.
  EXPECT_EQ(files_in(dir_), 2u);
}

// Each pair is written as an inner array of two texts, and reading accepts exactly two: one text
// gives "invalid length 1", three give "invalid length 3". The six report values may also come as
// an array, in table order.
TEST(Report, AllKeysRequired) {
  const Report r{"id-1", "windows", "1.2.0", "2024-W07", {"আমি"}, {{"আমি", "তুমি"}}};
  const std::string text = write_report(r);
  EXPECT_EQ(text, R"({"installId":"id-1","platform":"windows","version":"1.2.0","week":"2024-W07",)"
                  R"("words":["আমি"],"pairs":[["আমি","তুমি"]]})");
  auto back = read_report(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, r);
  auto array = read_report(R"(["i","p","v","w",[],[["a","b"]]])");
  ASSERT_TRUE(array.ok());
  EXPECT_EQ(array->pairs, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));

  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"installId":"i","version":"v","week":"w","words":[],"pairs":[]})", "missing field `platform`"},
      {R"(["i","p","v","w",[]])", "invalid length 5"},
      {R"({"installId":"i","platform":"p","version":"v","week":"w","words":[],"pairs":[["a"]]})",
       "invalid length 1"},
      {R"({"installId":"i","platform":"p","version":"v","week":"w","words":[],"pairs":[["a","b","c"]]})",
       "invalid length 3"},
  };
  for (const auto& c : cases) {
    auto rep = read_report(c.text);
    ASSERT_FALSE(rep.ok()) << c.text;
    // Only a fragment of the detail is compared, so the text around it may change without failing
    // the test.
    EXPECT_NE(rep.error().detail.find(c.fragment), std::string::npos) << c.text << " -> " << rep.error().detail;
  }
}

}  // namespace
}  // namespace kiv::core
