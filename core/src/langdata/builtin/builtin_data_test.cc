/*
 * Checks that the embedded language data is present, can be viewed and agrees with itself across
 * the model, dictionary and fuzzy index.
 */
#include "core/src/langdata/builtin/builtin_data.h"

#include <gtest/gtest.h>

#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"

namespace kiv::core {
namespace {

TEST(Langdata, BuiltinBlobsViewAndPassTheFullCheck) {
  for (const char* name : {"KIVLM1", "KIVWIDX2", "KIVDICT2", "KIVFUZ2"}) {
    EXPECT_FALSE(builtin_data(name).empty()) << name;
  }
  // A name one digit off must give nothing, not a near match.
  EXPECT_TRUE(builtin_data("KIVLM2").empty());
  auto model = Model::builtin();
  ASSERT_TRUE(model) << model.error().detail;
  EXPECT_TRUE(model->check()) << model->check().error().detail;
  EXPECT_EQ(model->word_id("<s>"), 0u);
  auto dictionary = Dictionary::builtin();
  ASSERT_TRUE(dictionary) << dictionary.error().detail;
  // Passing the model makes check also compare each stored model id with the model's own.
  EXPECT_TRUE(dictionary->check(&*model));
  auto fuzzy = FuzzyIndex::view(builtin_data("KIVFUZ2"));
  ASSERT_TRUE(fuzzy);
  EXPECT_TRUE(fuzzy->check(&*model));
}

}  // namespace
}  // namespace kiv::core
