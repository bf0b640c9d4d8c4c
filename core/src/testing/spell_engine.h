// For the spell checker's tests: a spell checker over a small dictionary of
// our own (core/src/spell/testdata/words.txt, read through the including
// test's KIV_TESTDATA_DIR), a few suffixes and one spelling fix.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/testing/fixture_data.h"
#include "core/src/text/lines.h"

namespace kiv::core::testing {

inline std::vector<std::string> fixture_words() {
  const Result<std::string> file = read_text_file(KIV_TESTDATA_DIR "/words.txt");
  EXPECT_TRUE(file.ok());
  std::vector<std::string> words;
  for_each_line(file.value_or(""), [&](std::string_view line) {
    if (!line.empty() && line[0] != '#') words.emplace_back(line);
  });
  return words;
}

inline std::shared_ptr<const SpellEngine> fixture_spell_engine() {
  static const std::vector<std::uint8_t> blob = [] {
    auto model = fixture::model();
    EXPECT_TRUE(model.ok());
    auto bytes = write_dictionary(fixture_words(), *model);
    EXPECT_TRUE(bytes.ok()) << bytes.error().detail;
    return std::move(*bytes);
  }();
  auto dictionary = Dictionary::view(blob);
  EXPECT_TRUE(dictionary.ok());
  SuffixMap suffixes = {{"gulo", "গুলো"}, {"er", "ের"}, {"der", "দের"}, {"e", "ে"}};
  return std::make_shared<FixedSpellEngine>(std::move(*dictionary), std::move(suffixes),
                                            parse_spelling_fixes("বাড়ী\tবাড়ি\n"));
}

inline std::unique_ptr<SpellChecker> fixture_checker() { return SpellChecker::build(fixture_spell_engine()); }

}  // namespace kiv::core::testing
