#include <gtest/gtest.h>

#include "core/src/suggest/engine.h"
#include "core/src/testing/tiny_engine.h"

namespace kiv::core {
namespace {

using Texts = std::vector<std::string>;

class Learning : public ::testing::Test {
 protected:
  std::shared_ptr<Engine> engine_ = testing::make_engine(testing::fixture_engine_data());
};

TEST_F(Learning, CommitRemembersTheLetterCore) {
  engine_->commit("১২", "12");
  EXPECT_EQ(engine_->memory().count(), 0u);
  engine_->commit("আমি)", "(ami)");  // does not start with the converted "("
  EXPECT_EQ(engine_->memory().count(), 0u);
  engine_->commit("(আমি)", "(ami)");
  EXPECT_EQ(engine_->memory().get("ami"), "আমি");
  EXPECT_EQ(engine_->memory().count(), 1u);
}

TEST_F(Learning, CommitOfAJoinedWordAlsoRemembersItsStem) {
  engine_->suggestions("amike", SuggestOptions{}, {});
  engine_->commit("আমিকে", "amike");
  EXPECT_EQ(engine_->memory().get("amike"), "আমিকে");
  EXPECT_EQ(engine_->memory().get("ami"), "আমি");

  // বাংলাদেশে is a dictionary word, so no join was noted for it.
  engine_->suggestions("bangladeshe", SuggestOptions{}, {});
  engine_->commit("বাংলাদেশে", "bangladeshe");
  EXPECT_FALSE(engine_->memory().get("bangladesh"));
}

TEST_F(Learning, TextCountsWordsAndPairsAcrossLines) {
  engine_->learn_text({"<s>"}, "আমি ভাত\nখাই");
  Personal& p = engine_->personal();
  EXPECT_EQ(p.word_count("আমি"), 1u);
  EXPECT_EQ(p.pair_count("আমি", "ভাত"), 1u);
  EXPECT_EQ(p.pair_count("ভাত", "খাই"), 1u);
  EXPECT_EQ(p.pair_count("<s>", "আমি"), 0u);
  engine_->learn_text({"তুমি"}, "আমি");
  EXPECT_EQ(p.pair_count("তুমি", "আমি"), 1u);

  // Only words the model lacks count as new.
  engine_->learn_text({}, "ঝিলমিল আমি");
  engine_->learn_text({}, "ঝিলমিল আমি");
  EXPECT_EQ(p.new_words(), (Texts{"ঝিলমিল"}));
}

TEST_F(Learning, PersonalFollowersComeBeforeTheModel) {
  engine_->learn_text({}, "আমি ঝিলমিল");
  EXPECT_NE(engine_->predictions({"আমি"}, 3).at(0), "ঝিলমিল");  // seen once
  engine_->learn_text({}, "আমি ঝিলমিল");
  const Texts after = engine_->predictions({"আমি"}, 3);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], "ঝিলমিল");
  EXPECT_TRUE(engine_->predictions({"আমি"}, 0).empty());

  // At the sentence start only the model speaks, with "<s>" as context.
  EXPECT_EQ(engine_->predictions({"<s>"}, 1), (Texts{"আমি"}));
  // A last word the model lacks gives the personal followers only.
  engine_->learn_text({}, "ঝিলমিল খাই ঝিলমিল খাই");
  EXPECT_EQ(engine_->predictions({"ঝিলমিল"}, 3), (Texts{"খাই"}));
}

TEST_F(Learning, ANewModelIsUsedAtOnce) {
  testing::TinyData tiny;
  tiny.words = {{"আমি", 40}, {"ঝিলমিল", 40}};
  tiny.bigrams = {{"আমি", "ঝিলমিল", 0}};
  tiny.engine_data();
  engine_->set_model(*Model::from_bytes(tiny.model_bytes));
  EXPECT_EQ(engine_->predictions({"আমি"}, 3), (Texts{"ঝিলমিল"}));
  engine_->set_model(std::nullopt);
  EXPECT_TRUE(engine_->predictions({"আমি"}, 3).empty());
}

}  // namespace
}  // namespace kiv::core
