/*
 * Drives the service with simulated thread managers and documents, and with hooks that record
 * their names. In the fixture, activate() connects service_ to manager_, and fields() opens the
 * service's state. Activation only starts the warm-up; fakes_.warm_up() carries it out, so a test
 * chooses whether the engine is there. The cases follow the service through failed, repeated and
 * ended activations and check what is left behind.
 */
#include "tsf/src/text_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tsf/src/edit_session.h"
#include "tsf/src/testing/fake_platform.h"

namespace kiv::tsf {
namespace {

using testing::references;

class TextServiceTest : public testing::ServiceFixture {};

TEST_F(TextServiceTest, ActivationAdvisesBothSinksAndKeepsWhatDeactivationNeeds) {
  ASSERT_EQ(activate(), kSOk);
  EXPECT_TRUE(manager_->key_sink_advised());
  EXPECT_TRUE(manager_->thread_sink_advised());
  EXPECT_EQ(manager_->client_id(), 7u);
  {
    auto state = fields();
    EXPECT_EQ(state->client_id, 7u);
    // activate starts its cookie at 0, so another value shows that the manager's answer was
    // stored.
    EXPECT_NE(state->sink_cookie, 0u);
    EXPECT_TRUE(state->thread_mgr);
    EXPECT_TRUE(state->composition_sink);
  }
  EXPECT_EQ(fakes_.threads->started.size(), 1u);
  EXPECT_EQ(fakes_.file->pins, 1);
  // The warm-up thread was started but its work has not run, so activation itself must not build
  // the context.
  EXPECT_FALSE(fakes_.module->context_built());
}

TEST_F(TextServiceTest, ANullThreadManagerFailsAfterTheWarmUpStarted) {
  EXPECT_EQ(service_->ActivateEx(nullptr, 7, 0), kEPointer);
  EXPECT_EQ(service_->Activate(nullptr, 7), kEPointer);
  // Both calls ask for the warm-up before they fail on the null manager, yet only one thread is
  // started.
  EXPECT_EQ(fakes_.threads->started.size(), 1u);
  EXPECT_FALSE(fields()->thread_mgr);
}

TEST_F(TextServiceTest, AFailedActivationLeavesNoSinkBehind) {
  // Another service holds the manager's one thread-manager sink.
  ComRef<TextService> other = ComRef<TextService>::adopt(TextService::create(*fakes_.module));
  uint32_t cookie = 0;
  // With the slot taken, the service's second advise fails after its key sink was accepted. That
  // is the path which has to withdraw the key sink again.
  ASSERT_EQ(manager_->advise_thread_mgr_event_sink(other.get(), &cookie), kSOk);
  EXPECT_TRUE(failed(activate()));
  EXPECT_FALSE(manager_->key_sink_advised());
  EXPECT_FALSE(fields()->thread_mgr);
  EXPECT_EQ(manager_->unadvise_sink(cookie), kSOk);
}

TEST_F(TextServiceTest, DeactivationStopsCommitsWithdrawsAndHides) {
  ASSERT_EQ(activate(), kSOk);
  ASSERT_EQ(service_->Deactivate(), kSOk);
  // The whole list is compared, so the order counts as well: dictation stops before the commit,
  // and the windows go last.
  EXPECT_EQ(fakes_.hooks->calls,
            (std::vector<std::string>{"stop_dictation", "commit_and_hide", "hide_windows_now"}));
  EXPECT_FALSE(manager_->key_sink_advised());
  EXPECT_FALSE(manager_->thread_sink_advised());
  {
    auto state = fields();
    EXPECT_FALSE(state->thread_mgr);
    EXPECT_FALSE(state->composition_sink);
    EXPECT_FALSE(state->document);
    EXPECT_EQ(state->client_id, 7u);  // kept until the next activation
  }

  // Again on a new manager: everything replaced.
  manager_ = ComRef<sim::SimThreadManager>::adopt(sim::SimThreadManager::create());
  // Uses id 9 so that the 7 left from the first activation cannot pass for the new one.
  ASSERT_EQ(service_->ActivateEx(static_cast<ThreadManager*>(manager_.get()), 9, 0), kSOk);
  EXPECT_EQ(fields()->client_id, 9u);
  EXPECT_TRUE(manager_->key_sink_advised());

  // Without a manager nothing is withdrawn, the pop-ups still hide.
  ASSERT_EQ(service_->Deactivate(), kSOk);
  // Cleared after the second Deactivate, so the line checked below can only come from the third,
  // which finds no manager.
  fakes_.hooks->calls.clear();
  ASSERT_EQ(service_->Deactivate(), kSOk);
  EXPECT_EQ(fakes_.hooks->calls.back(), "hide_windows_now");
}

TEST_F(TextServiceTest, TwoServicesShareOneContextBuiltOnce) {
  ComRef<TextService> other = ComRef<TextService>::adopt(TextService::create(*fakes_.module));
  ComRef<sim::SimThreadManager> other_manager =
      ComRef<sim::SimThreadManager>::adopt(sim::SimThreadManager::create());
  ASSERT_EQ(activate(), kSOk);
  ASSERT_EQ(other->ActivateEx(static_cast<ThreadManager*>(other_manager.get()), 8, 0), kSOk);
  // The warm-up belongs to the module, so the second service's activation starts no further
  // thread.
  EXPECT_EQ(fakes_.threads->started.size(), 1u);
  fakes_.warm_up();
  // A repeated warm-up must find the context already there, which keeps the build count at 1.
  fakes_.module->warm_up_engine();
  EXPECT_EQ(*fakes_.contexts_built, 1);

  core::Session* first = nullptr;
  core::Session* second = nullptr;
  {
    auto state = fields();
    first = engine_session(*fakes_.module, *state);
  }
  {
    auto state = other->state()->write();
    second = engine_session(*fakes_.module, *state);
  }
  ASSERT_TRUE(first && second);
  // Each service has a session of its own, so their typing stays apart, while the context beneath
  // is the same object.
  EXPECT_NE(first, second);
  EXPECT_EQ(&first->context(), &second->context());
  // Breaks the cycle between other and its state, which would otherwise keep the object alive
  // after the test.
  EXPECT_EQ(other->Deactivate(), kSOk);
}

TEST_F(TextServiceTest, AFailingWarmUpLeavesTheEngineUnloadedAndTheHostRunning) {
  // Replaced before activation, so the warm-up meets the throwing factory. The exception must not
  // get out of the warm-up.
  fakes_.module->platform().make_context = []() -> std::shared_ptr<core::Context> {
    throw std::runtime_error("the language data does not read");
  };
  ASSERT_EQ(activate(), kSOk);
  fakes_.warm_up();
  EXPECT_FALSE(fakes_.module->context_built());
  // Starts at 1, so the 0 expected below shows that the call wrote its answer.
  Bool eaten = 1;
  EXPECT_EQ(test_key_result(0x41, manager_->document(), &eaten), kSOk);
  EXPECT_EQ(eaten, 0);
}

TEST_F(TextServiceTest, ACompositionTheApplicationEndsIsCommittedNotWrittenAgain) {
  ASSERT_EQ(activate(), kSOk);
  fakes_.warm_up();
  sim::SimDocument& document = *manager_->document();
  // The key makes the session compose; the edit session below then puts the text into the document
  // and gives the state its composition.
  ASSERT_TRUE(session().key('k', 0, "notepad.exe", "Notepad").consumed);
  ASSERT_EQ(request_edit_session(*fakes_.module, service_->state(), document,
                                 UpdateAction{"ক", std::nullopt, std::nullopt}, kEditSyncReadWrite),
            kSOk);
  ASSERT_TRUE(fields()->composition);

  // The end comes from the document's side and reaches the service through its composition sink.
  document.end_compositions_by_application();
  EXPECT_FALSE(fields()->composition);
  EXPECT_FALSE(session().composer().composing());
  // One letter, not two: writing the committed text again would show up here.
  EXPECT_EQ(document.text(), "ক");
  EXPECT_EQ(fakes_.hooks->calls, std::vector<std::string>{"hide_candidates"});

  // Without a session only the composition goes.
  fields()->session.reset();
  EXPECT_EQ(service_->OnCompositionTerminated(0, nullptr), kSOk);
  EXPECT_FALSE(fields()->session);
}

TEST_F(TextServiceTest, AFocusChangeCommitsAndHides) {
  ASSERT_EQ(activate(), kSOk);
  ComRef<sim::SimDocument> other = ComRef<sim::SimDocument>::adopt(sim::SimDocument::create());
  EXPECT_EQ(manager_->move_focus(other.get()), kSOk);
  // Focus moving to nothing counts too, so the two moves give two lines.
  EXPECT_EQ(manager_->move_focus(nullptr), kSOk);
  EXPECT_EQ(fakes_.hooks->calls, (std::vector<std::string>{"commit_and_hide", "commit_and_hide"}));
}

TEST_F(TextServiceTest, KeyUpsAndPreservedKeysAreNeverEaten) {
  // Set to 1 before each call, so that a method which left it untouched would fail the check.
  Bool eaten = 1;
  EXPECT_EQ(service_->OnTestKeyUp(nullptr, 0x41, 0, &eaten), kSOk);
  EXPECT_EQ(eaten, 0);
  eaten = 1;
  EXPECT_EQ(service_->OnKeyUp(nullptr, 0x41, 0, &eaten), kSOk);
  EXPECT_EQ(eaten, 0);
  eaten = 1;
  EXPECT_EQ(service_->OnPreservedKey(nullptr, &kIidUnknown, &eaten), kSOk);
  EXPECT_EQ(eaten, 0);
  EXPECT_EQ(service_->OnKeyUp(nullptr, 0x41, 0, nullptr), kEPointer);
  EXPECT_EQ(service_->OnKeyDown(nullptr, 0x41, 0, nullptr), kEPointer);
  EXPECT_EQ(service_->OnSetFocus(1), kSOk);
}

TEST_F(TextServiceTest, TheLastReferenceGivesBackTheLiveObject) {
  EXPECT_EQ(fakes_.module->live_objects(), 1u);
  ASSERT_EQ(activate(), kSOk);
  // Active, the state holds the service's own composition sink.
  EXPECT_EQ(references(service_->identity()), 4u);
  ASSERT_EQ(service_->Deactivate(), kSOk);
  // Deactivation gave back three of the four references: two the manager held for its sinks and
  // one in the state. The one left is service_'s own.
  EXPECT_EQ(references(service_->identity()), 1u);
  service_.reset();
  EXPECT_EQ(fakes_.module->live_objects(), 0u);
}

}  // namespace
}  // namespace kiv::tsf
