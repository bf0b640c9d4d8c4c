/*
 * Drives a Composer key by key against the fixture engine and checks the committed text, whether
 * the key was used up, and what remains afterwards as context, text before the caret and last
 * commit. Phonetic cases either type letters, so that candidates come from the engine, or hand in
 * an invented set through provide, so that order and default are known. Cases that vary switches
 * build composers on the shared engine_; those that need counts to start at zero take another
 * engine. The last cases turn to fixed layouts, where the buffer itself is what gets committed.
 */
#include "core/src/session/composer.h"

#include <gtest/gtest.h>

#include "core/src/base/utf.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

class ComposerTest : public ::testing::Test {
 protected:
  // Fails at the first letter the composer does not use up, but goes on typing. The cast keeps a
  // char above 0x7F from being sign-extended into a huge key code where char is signed.
  void type(std::string_view letters) {
    for (char c : letters) EXPECT_TRUE(composer_.handle(static_cast<unsigned char>(c), 0).consumed);
  }
  // A set of five candidates for "ab", the engine's default being the second.
  void provide_five() {
    // The letters must go in before the set, because provide drops a set that is not for the
    // current buffer.
    composer_.set_roman("ab");
    // The plain conversion "P" is not among the candidates, so a commit record shows whether it
    // was the source of a text.
    composer_.provide(Suggestions{"ab", {"A", "B", "C", "D", "E"}, 1, "P", {}});
  }

  // Declared before composer_, whose initializer copies this pointer; members are initialized in
  // declaration order.
  std::shared_ptr<Engine> engine_ = testing::fixture_engine();
  Composer composer_{engine_};
};

// Each row uses a new composer, so its key always arrives with nothing composed. The digit and the
// full stop follow their switches, while the five signs start a word even with both switches off.
TEST_F(ComposerTest, IdleKeysThatStartAPhoneticWord) {
  struct Case {
    char32_t key;
    bool digits, full_stop;
    bool consumed;
  };
  const Case cases[] = {
      {'k', true, true, true},  {'K', true, true, true},   {'1', true, true, true},
      {'1', false, true, false}, {'.', true, true, true},  {'.', true, false, false},
      {'$', false, false, true}, {',', false, false, true}, {':', false, false, true},
      {'^', false, false, true}, {'`', false, false, true}, {'!', true, true, false},
      {U'\u0995', true, true, false},
  };
  for (const Case& c : cases) {
    Composer composer(engine_);
    composer.switches.bangla_digits = c.digits;
    composer.switches.dari_full_stop = c.full_stop;
    const KeyResult result = composer.handle(c.key, 0);
    EXPECT_EQ(result.consumed, c.consumed) << static_cast<uint32_t>(c.key);
    EXPECT_EQ(composer.composing(), c.consumed) << static_cast<uint32_t>(c.key);
    // Asked after handle, when a word may already be open, and still has to give the same answer.
    EXPECT_EQ(composer.accepts(c.key, 0), c.consumed) << static_cast<uint32_t>(c.key);
    EXPECT_FALSE(result.commit);
    if (!c.consumed) {
      EXPECT_EQ(composer.context_words(), std::vector<std::string>{"<s>"});
    }
  }
  // The same 'k' that starts a word on its own starts nothing with Ctrl or AltGr held.
  EXPECT_FALSE(composer_.accepts('k', kCtrl));
  EXPECT_FALSE(composer_.accepts(kKeySpace, 0));
  EXPECT_FALSE(composer_.handle('k', kAltGr).consumed);
  EXPECT_FALSE(composer_.composing());
}

TEST_F(ComposerTest, SpaceCommitsTheSelectedCandidateAndPassesThrough) {
  composer_.set_text_before("আমার নাম ");
  type("ami");
  EXPECT_EQ(composer_.marked_text(), "আমি");
  const KeyResult result = composer_.handle(kKeySpace, 0);
  EXPECT_EQ(result.commit, "আমি");
  EXPECT_FALSE(result.consumed);
  EXPECT_FALSE(composer_.composing());
  // The commit adds the word and the key that passes through adds the space, so text_before
  // matches what the host now shows.
  EXPECT_EQ(composer_.text_before(), "আমার নাম আমি ");
  // Only the last two words are kept: of three before the caret, "আমার" falls out.
  EXPECT_EQ(composer_.context_words(), (std::vector<std::string>{"নাম", "আমি"}));
  EXPECT_EQ(composer_.last_commit(), (CommitRecord{"আমি", "আমি", false}));
}

// Each key commits "kor" first and differs only in what follows. Enter is used up unless
// enter_adds_newline lets it through as a line break. Enter and '!' leave the sentence marker
// "<s>", while Ctrl+V and Left leave no context, since the words before the caret are then
// unknown.
TEST_F(ComposerTest, KeysThatEndAWord) {
  struct Case {
    KeyCode key;
    Modifiers modifiers;
    bool enter_adds_newline;
    bool consumed;
    std::vector<std::string> context_after;
  };
  const Case cases[] = {
      {kKeyEnter, 0, false, true, {"<s>"}},
      {kKeyEnter, 0, true, false, {"<s>"}},
      {'v', kCtrl, false, false, {}},
      {'!', 0, false, false, {"<s>"}},
      {kKeyLeft, 0, false, false, {}},
  };
  for (const Case& c : cases) {
    Composer composer(engine_);
    composer.switches.enter_adds_newline = c.enter_adds_newline;
    composer.handle('k', 0);
    composer.handle('o', 0);
    composer.handle('r', 0);
    const KeyResult result = composer.handle(c.key, c.modifiers);
    EXPECT_EQ(result.commit, "করে") << c.key;  // the engine's default for "kor"
    EXPECT_EQ(result.consumed, c.consumed) << c.key;
    EXPECT_EQ(composer.context_words(), c.context_after) << c.key;
    // No text before was ever given, and a commit does not start one.
    EXPECT_FALSE(composer.text_before()) << c.key;
  }
}

TEST_F(ComposerTest, SelectionWrapsAtBothEnds) {
  provide_five();
  EXPECT_EQ(composer_.selected(), 1u);
  // From the default 1, three Tabs go through 2 and 3 to the last index, 4, so the next Down has
  // to wrap to 0.
  for (int i = 0; i < 3; ++i) composer_.handle(kKeyTab, 0);
  EXPECT_EQ(composer_.selected(), 4u);
  composer_.handle(kKeyDown, 0);
  EXPECT_EQ(composer_.selected(), 0u);
  composer_.handle(kKeyTab, kShift);
  EXPECT_EQ(composer_.selected(), 4u);
  composer_.handle(kKeyDown, 0);
  composer_.handle(kKeyUp, 0);
  EXPECT_EQ(composer_.selected(), 4u);
  // The set was provided with index 1; suggestions reports the user's selection in its place.
  EXPECT_EQ(composer_.suggestions().selected_index, 4u);

  // An empty list keeps the selection at 0.
  composer_.reset();
  composer_.set_roman("x");
  composer_.provide(Suggestions{"x", {}, 0, "X", {}});
  composer_.handle(kKeyTab, 0);
  EXPECT_EQ(composer_.selected(), 0u);
  // With no candidate to take, the commit falls back to the plain conversion.
  EXPECT_EQ(composer_.commit_selected(), "X");
}

TEST_F(ComposerTest, PickedByUserAndTheCandidateCache) {
  provide_five();
  // A second set for the same letters is dropped, and so is one for others.
  composer_.provide(Suggestions{"ab", {"Z"}, 0, "P", {}});
  composer_.provide(Suggestions{"zz", {"Z"}, 0, "P", {}});
  EXPECT_EQ(composer_.suggestions().candidates.size(), 5u);
  // Tab moves from index 1 to 2, so "C" is committed and the record is marked as picked by the
  // user.
  composer_.handle(kKeyTab, 0);
  EXPECT_EQ(composer_.commit_selected(), "C");
  EXPECT_EQ(composer_.last_commit(), (CommitRecord{"C", "P", true}));

  provide_five();
  // Nothing moved the selection this time: "B" is the default, and the record is not marked as a
  // pick.
  EXPECT_EQ(composer_.commit_selected(), "B");
  EXPECT_EQ(composer_.last_commit(), (CommitRecord{"B", "P", false}));

  // A key that changes the letters drops the set.
  provide_five();
  composer_.handle('c', 0);
  EXPECT_FALSE(composer_.cached_suggestions());
  EXPECT_EQ(composer_.suggestions().roman, "abc");
}

// The selection is moved first to show that Esc ignores it. Unlike Space, Esc is used up, and it
// leaves neither a last commit nor a remembered pick.
TEST_F(ComposerTest, EscCommitsThePlainConversion) {
  type("bhalo");
  composer_.handle(kKeyDown, 0);
  const KeyResult result = composer_.handle(kKeyEsc, 0);
  EXPECT_EQ(result.commit, "ভাল");
  EXPECT_TRUE(result.consumed);
  EXPECT_FALSE(composer_.last_commit());
  EXPECT_EQ(engine_->memory().count(), 0u);
}

// The Backspace that empties the buffer is still used up; only the next one, with nothing
// composed, goes to the host.
TEST_F(ComposerTest, BackspaceShortensAndEndsTheWord) {
  type("ka");
  EXPECT_TRUE(composer_.handle(kKeyBackspace, 0).consumed);
  EXPECT_EQ(composer_.marked_text(), "ক");
  EXPECT_TRUE(composer_.handle(kKeyBackspace, 0).consumed);
  EXPECT_FALSE(composer_.composing());
  EXPECT_EQ(composer_.marked_text(), "");
  EXPECT_FALSE(composer_.handle(kKeyBackspace, 0).consumed);
}

// Remembering a pick and learning a word are separate: with learn off, the pick for "bhalo" is
// stored but no word count grows. With remember off as well, the text is committed and nothing is
// stored.
TEST_F(ComposerTest, PicksNeedRememberAndTheOptionNotLearning) {
  composer_.learn = false;
  type("bhalo");
  composer_.handle(kKeyTab, 0);
  composer_.handle(kKeySpace, 0);
  EXPECT_TRUE(engine_->memory().get("bhalo"));
  EXPECT_EQ(engine_->personal().word_count("ভালোবাসা"), 0u);

  // Needs another engine, because engine_ already holds the pick made above.
  Composer excluded(testing::fixture_engine());
  excluded.learn = false;
  excluded.remember = false;
  for (char c : std::string("bhalo")) excluded.handle(static_cast<unsigned char>(c), 0);
  excluded.handle(kKeyTab, 0);
  EXPECT_TRUE(excluded.handle(kKeySpace, 0).commit);
  EXPECT_EQ(excluded.engine().memory().count(), 0u);
  EXPECT_EQ(excluded.engine().personal().word_count("ভালোবাসা"), 0u);
}

TEST_F(ComposerTest, PastTheSearchLimitOnlyThePlainConversionIsOffered) {
  // A user word stands first whenever the engine is asked.
  const std::string at_limit(kMaxSearchedRoman, 'k');
  const std::string past_limit = at_limit + "k";
  // Both lengths get a user word, so "দীর্ঘতর" would show up first if the engine were asked about
  // the longer buffer.
  engine_->set_user_words({{at_limit, "দীর্ঘ"}, {past_limit, "দীর্ঘতর"}});
  type(at_limit);
  EXPECT_EQ(composer_.suggestions().candidates.front(), "দীর্ঘ");
  type("k");
  const std::string plain = engine_->phonetic(past_limit);
  EXPECT_EQ(composer_.marked_text(), plain);
  EXPECT_EQ(composer_.suggestions(), (Suggestions{past_limit, {plain}, 0, plain, {}}));
  type(std::string(5000, 'a'));
  EXPECT_EQ(composer_.suggestions().candidates, std::vector<std::string>{composer_.marked_text()});
  // Its commit is the plain conversion, and remembers no pick.
  const std::string long_plain = composer_.marked_text();
  EXPECT_EQ(composer_.handle(kKeySpace, 0).commit, long_plain);
  EXPECT_EQ(engine_->memory().count(), 0u);
  // Backspace back to the limit searches again.
  type(past_limit);
  // Caches the single-candidate set, so the Backspace below must also drop it before the engine is
  // asked again.
  EXPECT_EQ(composer_.suggestions().candidates.size(), 1u);
  composer_.handle(kKeyBackspace, 0);
  EXPECT_EQ(composer_.suggestions().candidates.front(), "দীর্ঘ");
}

TEST_F(ComposerTest, TextBeforeTheCaret) {
  std::string long_text;
  // Each round adds two characters, 500 in all, of which the last 200 stay. The limit counts
  // characters, not UTF-8 bytes.
  for (int i = 0; i < 250; ++i) long_text += "ক ";
  composer_.set_text_before(long_text);
  EXPECT_EQ(scalar_count(*composer_.text_before()), 200u);
  EXPECT_EQ(composer_.context_words(), (std::vector<std::string>{"ক", "ক"}));

  type("a");
  // Ignored because "a" is being composed; otherwise the length would drop to 1.
  composer_.set_text_before("x");
  EXPECT_EQ(scalar_count(*composer_.text_before()), 200u);
}

TEST_F(ComposerTest, ContextAfterCommitsWithoutTextBefore) {
  composer_.note_commit("আমি");
  EXPECT_EQ(composer_.context_words(), std::vector<std::string>{"আমি"});
  // Two words in one commit fill the context and push out "আমি".
  composer_.note_commit("ভাত খাই");
  EXPECT_EQ(composer_.context_words(), (std::vector<std::string>{"ভাত", "খাই"}));
  // A commit of spaces alone holds no word and leaves the context as it was.
  composer_.note_commit("  ");
  EXPECT_EQ(composer_.context_words(), (std::vector<std::string>{"ভাত", "খাই"}));
  // The danda ends the sentence, so even the word before it is gone from the context.
  composer_.note_commit("খাই।");
  EXPECT_EQ(composer_.context_words(), std::vector<std::string>{"<s>"});
  composer_.note_commit("আমি");
  // A word that is not Bangla also puts the context back to "<s>", dropping the "আমি" just
  // committed.
  composer_.note_commit("hello");
  EXPECT_EQ(composer_.context_words(), std::vector<std::string>{"<s>"});
}

// "বাং" ends right at the caret, so the commit "লা" completes it. The whole word is counted, and
// paired with the word before it, while the fragment gets no count of its own.
TEST_F(ComposerTest, ACommitRightAfterBanglaLettersLearnsTheGluedWord) {
  composer_.set_text_before("আমি বাং");
  composer_.note_commit("লা");
  EXPECT_EQ(engine_->personal().word_count("বাংলা"), 1u);
  EXPECT_EQ(engine_->personal().pair_count("আমি", "বাংলা"), 1u);
  EXPECT_EQ(engine_->personal().word_count("লা"), 0u);
  EXPECT_EQ(composer_.text_before(), "আমি বাংলা");

  // Without smart suggestions nothing is learned.
  Composer quiet(testing::fixture_engine());
  // Turned off on a separate engine, since engine_ has already counted "বাংলা" once.
  quiet.options.smart_suggestions = false;
  quiet.note_commit("বাংলা");
  EXPECT_EQ(quiet.engine().personal().word_count("বাংলা"), 0u);
}

// The held kar does not show in the marked text, so the first Backspace removes it without visible
// change and the second removes "ক". Only the third, with nothing left, reaches the host.
TEST_F(ComposerTest, FixedLayoutBackspaceDropsAHeldKarFirst) {
  composer_.set_layout("probhat");
  composer_.fixed.old_kar_order = true;
  EXPECT_TRUE(composer_.handle('k', 0).consumed);
  EXPECT_TRUE(composer_.handle('i', 0).consumed);  // ি is held for the next consonant
  EXPECT_EQ(composer_.marked_text(), "ক");
  EXPECT_TRUE(composer_.handle(kKeyBackspace, 0).consumed);
  EXPECT_EQ(composer_.marked_text(), "ক");
  EXPECT_TRUE(composer_.composing());
  EXPECT_TRUE(composer_.handle(kKeyBackspace, 0).consumed);
  EXPECT_FALSE(composer_.composing());
  EXPECT_FALSE(composer_.handle(kKeyBackspace, 0).consumed);
}

TEST_F(ComposerTest, FixedLayoutKeys) {
  composer_.set_layout("probhat");
  EXPECT_FALSE(composer_.accepts('k', kCtrl));
  composer_.handle('k', 0);
  // Space commits without reaching the text before the caret.
  composer_.set_text_before("x");
  const KeyResult space = composer_.handle(kKeySpace, 0);
  EXPECT_EQ(space.commit, "ক");
  EXPECT_FALSE(space.consumed);
  EXPECT_EQ(composer_.last_commit(), (CommitRecord{"ক", "ক", false}));

  composer_.handle('k', 0);
  // Esc commits and is used up even with Ctrl held, whereas Ctrl+C commits and still passes on, so
  // the host's shortcut works.
  EXPECT_EQ(composer_.handle(kKeyEsc, kCtrl), (KeyResult{"ক", true}));
  composer_.handle('k', 0);
  EXPECT_EQ(composer_.handle('c', kCtrl), (KeyResult{"ক", false}));
  // With nothing composed, the same shortcut yields a default result.
  EXPECT_EQ(composer_.handle('c', kCtrl), KeyResult{});
  EXPECT_FALSE(composer_.commit_plain());
}

// Setting the layout already in use keeps the composition, while a real change drops it. An
// unknown id means phonetic typing, so "phonetic" after it changes nothing and the "k" survives.
TEST_F(ComposerTest, LayoutChanges) {
  composer_.set_layout("probhat");
  composer_.handle('k', 0);
  composer_.set_layout("probhat");
  EXPECT_TRUE(composer_.composing());
  composer_.set_layout("bornona");
  EXPECT_FALSE(composer_.composing());
  composer_.set_layout("no-such-layout");
  EXPECT_TRUE(composer_.phonetic());
  type("k");
  composer_.set_layout("phonetic");
  EXPECT_TRUE(composer_.composing());
}

}  // namespace
}  // namespace kiv::core
