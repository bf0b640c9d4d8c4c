/*
 * Checks which keys the text service claims when it is asked about a key before the press itself
 * arrives. The tests ask through test_key, which gives a plain yes or no, or through
 * test_key_result, which also shows the HResult and lets a test pass a null document or a null
 * answer. Tests that only call activate() run without a loaded engine, while those that call
 * warm() first get the engine's own answers. fields() changes the service's state directly, so
 * suggestions, the panel or a dictation worker can be set up without typing.
 */
#include "tsf/src/key_test.h"

#include <gtest/gtest.h>

#include "tsf/src/testing/fake_platform.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {
namespace {

constexpr uint16_t kA = 0x41;
constexpr uint16_t kK = 0x4B;

class KeyTestTest : public testing::ServiceFixture {
 protected:
  // Sends the key straight to the session, past the key test, so a composition exists whatever the
  // key test would answer. A failed ASSERT here leaves only this helper; the calling test goes on.
  void compose() {
    const core::KeyResult result = session().key('k', 0, "notepad.exe", "Notepad");
    ASSERT_TRUE(result.consumed);
  }
  void show_suggestions() {
    auto state = fields();
    state->next_words = {"ami", "tumi"};
  }
  // A running total for the whole test, since the recorded calls are not cleared between steps.
  int dismissals() const {
    return static_cast<int>(std::count(fakes_.hooks->calls.begin(), fakes_.hooks->calls.end(),
                                       "dismiss_suggestions"));
  }
};

TEST_F(KeyTestTest, TheFirstCharacterWaitsForTheEngineOnceAtMostThreeSeconds) {
  ASSERT_EQ(activate(), kSOk);
  // Not characters, or chords: no wait.
  EXPECT_FALSE(test_key(vk::kSpace));
  EXPECT_FALSE(test_key(kA, {vk::kControl}));
  EXPECT_FALSE(test_key(vk::kF1));
  EXPECT_EQ(fakes_.clock->sleeps(), 0);

  const auto start = fakes_.clock->now();
  EXPECT_FALSE(test_key(kA, {vk::kShift}));  // the language data never came
  // 1500 sleeps in 3 s come to 2 ms each on average.
  EXPECT_EQ(fakes_.clock->now() - start, std::chrono::seconds(3));
  EXPECT_EQ(fakes_.clock->sleeps(), 1500);

  // The sleep count stays at 1500: the one wait is used up even though the engine never loaded.
  EXPECT_FALSE(test_key(kA));
  EXPECT_EQ(fakes_.clock->sleeps(), 1500);
  // The warm-up was started once, on a 2 MiB stack.
  EXPECT_EQ(fakes_.threads->stacks, std::vector<size_t>{2 * 1024 * 1024});
}

TEST_F(KeyTestTest, TheEngineDecidesOnceItIsLoaded) {
  warm();
  EXPECT_TRUE(test_key(kA));
  EXPECT_TRUE(test_key(kA, {vk::kShift}, {vk::kCapital}));
  EXPECT_FALSE(test_key(vk::kSpace));
  EXPECT_FALSE(test_key(vk::kReturn));
  EXPECT_FALSE(test_key(vk::kF1));
  EXPECT_FALSE(test_key(vk::kBack));
  EXPECT_EQ(fakes_.clock->sleeps(), 0);
}

TEST_F(KeyTestTest, ModifierAndLockKeysAreNeverEatenEvenWhileComposing) {
  warm();
  compose();
  // The list holds both the general codes and the left or right ones, because either form must
  // pass through.
  for (uint16_t vk : {vk::kShift, vk::kControl, vk::kMenu, vk::kCapital, vk::kLWin, vk::kRWin,
                      vk::kNumLock, vk::kScroll, vk::kLShift, vk::kRMenu}) {
    EXPECT_FALSE(test_key(vk)) << vk;
  }
  // A composing session takes every other key.
  EXPECT_TRUE(test_key(vk::kF1));
  EXPECT_TRUE(test_key(vk::kSpace));
  EXPECT_TRUE(test_key(kA, {vk::kControl}));
}

TEST_F(KeyTestTest, WithoutADocumentOnlyACompositionTakesKeys) {
  warm();
  Bool eaten = 0;
  EXPECT_EQ(test_key_result(kA, nullptr, &eaten), kSOk);
  EXPECT_EQ(eaten, 0);
  compose();
  EXPECT_EQ(test_key_result(kA, nullptr, &eaten), kSOk);
  EXPECT_EQ(eaten, 1);
}

TEST_F(KeyTestTest, NextWordSuggestionsTakeTheirKeys) {
  warm();
  session().composer().set_text_before("আমি ");
  // Without context words to begin with, the later check that Ctrl+Tab clears them would pass for
  // nothing.
  ASSERT_FALSE(session().composer().context_words().empty());
  show_suggestions();

  // Nothing selected: Space types a space, and the context stays.
  EXPECT_FALSE(test_key(vk::kSpace));
  EXPECT_EQ(dismissals(), 1);
  EXPECT_FALSE(session().composer().context_words().empty());

  show_suggestions();
  // Over these four keys the total rises only from 1 to 2, so the keys that are taken leave the
  // suggestions up.
  EXPECT_TRUE(test_key(vk::kTab));
  EXPECT_TRUE(test_key(vk::kTab, {vk::kShift}));
  EXPECT_TRUE(test_key(vk::kEscape));
  EXPECT_FALSE(test_key(vk::kDown));
  EXPECT_EQ(dismissals(), 2);

  show_suggestions();
  // A chord that is not taken drops the context as well, unlike the plain Space above.
  EXPECT_FALSE(test_key(vk::kTab, {vk::kControl}));
  EXPECT_TRUE(session().composer().context_words().empty());

  show_suggestions();
  // Index 0 is a real selection, and it turns Space and Down from passed keys into taken ones.
  fields()->selected_suggestion = 0;
  EXPECT_TRUE(test_key(vk::kSpace));
  EXPECT_TRUE(test_key(vk::kDown));
  EXPECT_FALSE(test_key(vk::kDown, {vk::kControl}));

  // The extras panel open: its keys with any modifier.
  show_suggestions();
  fields()->panel.tab = 0;
  EXPECT_TRUE(test_key(vk::kLeft, {vk::kControl}));
  EXPECT_TRUE(test_key(vk::kEscape, {vk::kShift}));
  EXPECT_FALSE(test_key(vk::kBack));
}

TEST_F(KeyTestTest, EscStopsARunningDictationBeforeTheEngineIsAsked) {
  ASSERT_EQ(activate(), kSOk);
  // Only whether a worker runs counts here.
  class IdleWorker final : public dictation::DictationWorker {
   public:
    std::vector<dictation::Event> poll_events() override { return {}; }
    void send_stop() override {}
    void release() override {}
  };
  fields()->worker = std::make_unique<IdleWorker>();
  EXPECT_TRUE(test_key(vk::kEscape));
  // The worker is the only thing that differs between the two Esc checks.
  fields()->worker.reset();
  EXPECT_FALSE(test_key(vk::kEscape));
}

TEST_F(KeyTestTest, ABorrowedStateFailsTheTestAndLeavesTheAnswerAlone) {
  warm();
  // 42 is neither yes nor no, so an answer that was never written can be told apart.
  Bool eaten = 42;
  {
    // The read guard lives until the inner block closes, and the key test fails as long as it is
    // held. The same call succeeds after the block.
    auto reading = service_->state()->read();
    EXPECT_EQ(test_key_result(kA, manager_->document(), &eaten), kEFail);
  }
  EXPECT_EQ(eaten, 42);
  EXPECT_EQ(test_key_result(kA, manager_->document(), nullptr), kEPointer);
  EXPECT_EQ(test_key_result(kA, manager_->document(), &eaten), kSOk);
  EXPECT_EQ(eaten, 1);
}

TEST_F(KeyTestTest, AWarmUpThreadThatWillNotStartFailsOnceAndIsNotRetried) {
  fakes_.threads->fail = true;
  Bool eaten = 42;
  EXPECT_EQ(test_key_result(kA, manager_->document(), &eaten), kEFail);
  EXPECT_EQ(eaten, 42);
  // The thread starter is still set to fail, so success here shows that no second start was tried.
  EXPECT_EQ(test_key_result(kA, manager_->document(), &eaten), kSOk);
  EXPECT_EQ(eaten, 0);
}

}  // namespace
}  // namespace kiv::tsf
