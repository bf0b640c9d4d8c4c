#include "core/src/session/composer.h"

#include <gtest/gtest.h>

#include "core/src/session/test_support.h"

namespace kiv::core {
namespace {

TEST(Explore, Print) {
  auto engine = testing::fixture_engine();
  for (const char* r : {"ami", "bangla", "k", "kor", "tumi", "bhalo", "ache", "amar", "desh", "ba", "la"}) {
    Suggestions s = engine->suggestions(r, SuggestOptions{9}, {});
    std::string line = std::string(r) + " -> " + s.phonetic + " sel=" + std::to_string(s.selected_index) + " :";
    for (auto& c : s.candidates) line += " " + c;
    printf("%s\n", line.c_str());
  }
}

}  // namespace
}  // namespace kiv::core
