/*
 * Feeds one document a series of keys with their answers and checks the text after each, then
 * checks how the composition is shown and replaced.
 */
#include "core/src/testing/fake_document.h"

#include <gtest/gtest.h>

namespace kiv::core::testing {
namespace {

TEST(FakeDocument, AppliesTheAnswerAsAHostDoes) {
  struct Step {
    KeyPress key;
    KeyResult result;
    const char* text;
  } steps[] = {
      {{'a', 0}, {std::nullopt, true}, ""},              // taken into the composition
      {{kKeySpace, 0}, {"আমি", false}, "আমি "},          // commit, then the space
      {{'x', kCtrl}, {std::nullopt, false}, "আমি "},     // a chord types nothing
      {{kKeyBackspace, 0}, {std::nullopt, false}, "আমি"},  // one scalar value
      {{kKeyEnter, 0}, {"!", false}, "আমি!\n"},
      {{kKeyLeft, 0}, {std::nullopt, false}, "আমি!\n"},
      {{U'ক', kAltGr}, {std::nullopt, false}, "আমি!\nক"},
  };
  FakeDocument document;
  // Stays marked through the first step, which commits nothing; text() must not include it.
  document.set_marked("আ");
  // The steps share the document, so each expected text builds on the one before and their order
  // matters.
  for (const Step& s : steps) {
    document.apply(s.key, s.result);
    EXPECT_EQ(document.text(), s.text) << key_text(s.key);
  }
  document.set_marked("ব");
  EXPECT_EQ(document.shown(), "আমি!\nকব");
  // The insertion replaces the marked letter instead of following it.
  document.insert("বাংলা");
  EXPECT_EQ(document.shown(), "আমি!\nকবাংলা");
}

}  // namespace
}  // namespace kiv::core::testing
