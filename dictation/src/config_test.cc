/*
 * Pins the JSON form of the settings, the limits and the choice of model file, without touching
 * the disk. Most tests run a table of cases through one function and print the case on failure.
 * Written JSON is compared in full, since another program reads the same text, while errors are
 * matched by fragments of their message.
 */
#include "dictation/src/config.h"

#include <gtest/gtest.h>

#include <set>

namespace kiv::dictation {
namespace {

// `n` counts units, not bytes: 100 times "ক" is 300 bytes.
std::string repeat(std::string_view unit, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(Config, DefaultsAreWrittenExactly) {
  // Also pins that empty containers stay on one line and that no line feed ends the text.
  EXPECT_EQ(write_config(default_config()),
            "{\n"
            "  \"model\": \"auto\",\n"
            "  \"mode\": \"mixed\",\n"
            "  \"cleanup\": false,\n"
            "  \"cleanupModel\": \"\",\n"
            "  \"vocabulary\": [],\n"
            "  \"romanWords\": {},\n"
            "  \"gpu\": true\n"
            "}");
}

TEST(Config, WritesMembersInOrderWithOnlyRequiredEscapes) {
  Config config;
  config.model = "turbo";
  // JSON requires escapes for the quotes and the tab; the Bangla text must come through unescaped.
  config.vocabulary = {"ঢাকা", "a \"quoted\"\tname"};
  // Given out of order on purpose. The map sorts by bytes, and "Z" (0x5A) comes before the Bangla
  // lead byte 0xE0, so "Zed" is written first.
  config.roman_words = {{"আমি", "ami"}, {"Zed", "z"}};
  EXPECT_EQ(write_config(config),
            "{\n"
            "  \"model\": \"turbo\",\n"
            "  \"mode\": \"mixed\",\n"
            "  \"cleanup\": false,\n"
            "  \"cleanupModel\": \"\",\n"
            "  \"vocabulary\": [\n"
            "    \"ঢাকা\",\n"
            "    \"a \\\"quoted\\\"\\tname\"\n"
            "  ],\n"
            "  \"romanWords\": {\n"
            "    \"Zed\": \"z\",\n"
            "    \"আমি\": \"ami\"\n"
            "  },\n"
            "  \"gpu\": true\n"
            "}");
  // Reading the text back shows that the escapes reverse and that no field is lost.
  auto back = read_config(write_config(config));
  ASSERT_TRUE(back.ok()) << back.error().detail;
  EXPECT_EQ(*back, config);
}

TEST(Config, ReadsObjectsAndArrays) {
  Config no_gpu;
  no_gpu.gpu = false;
  Config from_array;
  from_array.model = "small";
  from_array.mode = "roman";
  from_array.cleanup = true;
  Config last_wins;
  // A key repeated inside this map keeps its last value, unlike a repeated member of the record
  // itself, which is an error.
  last_wins.roman_words = {{"a", "2"}, {"b", "1"}};
  // The accepted forms include white space around the object, an unknown member, which is skipped,
  // and arrays shorter than the record, whose remaining fields keep their defaults.
  const struct {
    const char* text;
    Config expected;
  } cases[] = {
      {"{}", Config{}},
      {"[]", Config{}},
      {" \t\r\n{\"gpu\": false}\n ", no_gpu},
      {R"({"theme": 7, "gpu": false})", no_gpu},
      {R"(["small", "roman", true])", from_array},
      {R"({"romanWords": {"b": "1", "a": "1", "a": "2"}})", last_wins},
  };
  for (const auto& c : cases) {
    auto config = read_config(c.text);
    ASSERT_TRUE(config.ok()) << c.text << ": " << config.error().detail;
    EXPECT_EQ(*config, c.expected) << c.text;
  }
}

TEST(Config, RejectsWithLineAndColumn) {
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"{\"model\": \"auto\",\n \"model\": \"small\"}", "duplicate field `model` at line 2"},
      {"\xEF\xBB\xBF{}", "at line 1 column"},
      {"{} {}", "at line 1 column"},
      {"{},", "at line 1 column"},
      {R"({"model": 5})", "invalid type: integer `5`, expected a string at line 1"},
      {R"({"gpu": "yes"})", "expected a boolean at line 1"},
      {R"({"vocabulary": ["a", 1]})", "expected a string at line 1"},
      {R"({"romanWords": {"a": null}})", "expected a string at line 1"},
      {R"({"romanWords": []})", "expected a map at line 1"},
      {R"(["auto","mixed",false,"",[],{},true,1])", "trailing characters at line 1"},
      {"\"auto\"", "expected struct Config at line 1"},
  };
  for (const auto& c : cases) {
    auto config = read_config(c.text);
    ASSERT_FALSE(config.ok()) << c.text;
    EXPECT_NE(config.error().detail.find(c.fragment), std::string::npos)
        << c.text << " -> " << config.error().detail;
  }
}

TEST(Config, ValidationRulesInOrder) {
  // Exactly at both limits: 100 code points for a vocabulary entry and 300 bytes for a roman word.
  // One more letter makes 101 code points and 303 bytes, so the same text tests both measures.
  const std::string bangla100 = repeat("ক", 100);
  // Starts from the defaults, so a case breaks no rule beyond those its change touches.
  const auto with = [](auto change) {
    Config c;
    change(c);
    return c;
  };
  // Limits are tried on both sides: 256 and 257 entries, 100 and 101 characters, 300 and 301
  // bytes. Line breaks fail under the size messages, and empty texts pass. Cases that break two
  // rules show which message comes first.
  const struct {
    const char* name;
    Config config;
    std::optional<std::string_view> message;
  } cases[] = {
      {"defaults", Config{}, std::nullopt},
      {"Small", with([](Config& c) { c.model = "Small"; }), kUnsupportedModel},
      {"AUTO", with([](Config& c) { c.model = "AUTO"; }), kUnsupportedModel},
      {"large-full", with([](Config& c) { c.model = "large-full"; }), std::nullopt},
      {"english", with([](Config& c) { c.mode = "english"; }), std::nullopt},
      {"English", with([](Config& c) { c.mode = "English"; }), kUnsupportedMode},
      {"model before mode", with([](Config& c) { c.model = "x"; c.mode = "y"; }), kUnsupportedModel},
      {"256 x 100 chars", with([](Config& c) { c.vocabulary.assign(256, repeat("a", 100)); }),
       std::nullopt},
      {"257 entries", with([](Config& c) { c.vocabulary.assign(257, "a"); }), kVocabularyTooLarge},
      {"101 chars", with([](Config& c) { c.vocabulary = {repeat("a", 101)}; }), kVocabularyTooLarge},
      {"100 Bangla letters", with([&](Config& c) { c.vocabulary = {bangla100}; }), std::nullopt},
      {"line feed", with([](Config& c) { c.vocabulary = {"a\nb"}; }), kVocabularyTooLarge},
      {"carriage return", with([](Config& c) { c.vocabulary = {"a\rb"}; }), kVocabularyTooLarge},
      {"empty texts", with([](Config& c) { c.vocabulary = {""}; c.roman_words = {{"", ""}}; }),
       std::nullopt},
      {"key 300 ASCII", with([](Config& c) { c.roman_words = {{repeat("a", 300), "x"}}; }),
       std::nullopt},
      {"key 301", with([](Config& c) { c.roman_words = {{repeat("a", 301), "x"}}; }),
       kRomanWordsTooLarge},
      {"value 100 Bangla", with([&](Config& c) { c.roman_words = {{"k", bangla100}}; }),
       std::nullopt},
      {"value 101 Bangla", with([&](Config& c) { c.roman_words = {{"k", bangla100 + "ক"}}; }),
       kRomanWordsTooLarge},
      {"value with CR", with([](Config& c) { c.roman_words = {{"k", "a\r"}}; }),
       kRomanWordsTooLarge},
      {"key with LF", with([](Config& c) { c.roman_words = {{"k\n", "a"}}; }),
       kRomanWordsTooLarge},
      {"vocabulary before roman words",
       with([](Config& c) { c.vocabulary = {"\n"}; c.roman_words = {{"\n", ""}}; }),
       kVocabularyTooLarge},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_config(c.config), c.message) << c.name;

  Config many;
  // The keys "w0" to "w4095" are distinct, so the map holds exactly 4096 words, the most allowed.
  // The extra key below makes 4097.
  for (int i = 0; i < 4096; ++i) many.roman_words["w" + std::to_string(i)] = "r";
  EXPECT_EQ(validate_config(many), std::nullopt);
  many.roman_words["one more"] = "r";
  EXPECT_EQ(validate_config(many), kRomanWordsTooLarge);
}

TEST(Config, ChoosesTheModelFile) {
  const std::filesystem::path folder = "/home/models";
  // Acts as a folder holding just these files; the parent check rejects a path built for another
  // folder. The inner lambda copies `files` because it outlives the call that made it.
  const auto only = [&](std::set<std::string> files) {
    return [files, folder](const std::filesystem::path& p) {
      return p.parent_path() == folder && files.count(p.filename().string()) > 0;
    };
  };
  const auto choose = [&](std::string model, std::set<std::string> files) {
    Config c;
    c.model = std::move(model);
    return choose_model_file(c, folder, only(std::move(files)));
  };
  // Turbo wins because it stands before large in `kModelFiles`; in the set's own order large would
  // come first.
  EXPECT_EQ(choose("auto", {"ggml-large-v3-q5_0.bin", "ggml-large-v3-turbo-q5_0.bin"}),
            folder / "ggml-large-v3-turbo-q5_0.bin");
  EXPECT_EQ(choose("auto", {"ggml-large-v3.bin"}), folder / "ggml-large-v3.bin");
  EXPECT_EQ(choose("auto", {}), std::nullopt);
  EXPECT_EQ(choose("large", {"ggml-large-v3-q5_0.bin"}), folder / "ggml-large-v3-q5_0.bin");
  // A named model whose file is missing gives none, even though another model is there.
  EXPECT_EQ(choose("large", {"ggml-small-q5_1.bin"}), std::nullopt);
  // "tiny" is not in the table, so it is treated like "auto" and takes the first file found.
  EXPECT_EQ(choose("tiny", {"ggml-small-q5_1.bin"}), folder / "ggml-small-q5_1.bin");
}

}  // namespace
}  // namespace kiv::dictation
