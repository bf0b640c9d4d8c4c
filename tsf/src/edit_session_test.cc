/*
 * Runs edit actions against a simulated document and checks both the document's text and the
 * service state they leave behind. The helpers go through request_edit_session, so lock policies,
 * the second request and the plans are tested together; one test drives a session directly to run
 * it twice. The dictation tests add a captured target and an armed state on top of the same
 * fixture. A separate table at the end checks how an executable path becomes an application
 * identity.
 */
#include "tsf/src/edit_session.h"

#include <gtest/gtest.h>

#include "tsf/src/app_identity.h"
#include "tsf/src/testing/fake_platform.h"

namespace kiv::tsf {
namespace {

class EditSessionTest : public testing::ServiceFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(activate(), kSOk);
    document_ = manager_->document();
  }
  HResult request(EditAction action, uint32_t flags = kEditSyncReadWrite) {
    return request_edit_session(*fakes_.module, service_->state(), *document_, std::move(action),
                                flags);
  }
  HResult update(std::string marked, std::optional<std::string> commit = std::nullopt,
                 std::optional<std::string> tail = std::nullopt) {
    return request(UpdateAction{std::move(marked), std::move(commit), std::move(tail)});
  }
  // Uses EXPECT because ASSERT needs a function returning void. A read that failed inside the plan
  // shows up as nullopt, not as a failed request.
  std::optional<std::string> read_before() {
    EXPECT_TRUE(succeeded(request(ReadBeforeAction{}, kEditSyncRead)));
    return fields()->text_before;
  }

  sim::SimDocument* document_ = nullptr;
};

TEST_F(EditSessionTest, TheFirstMarkedTextOpensACompositionAtTheCaret) {
  document_->set_text("ab");
  ASSERT_EQ(update("ক"), kSOk);
  EXPECT_EQ(document_->text(), "abক");
  // Spans count UTF-16 units: "ab" fills 0 to 2, so the one-unit "ক" lies at 2 to 3 with the caret
  // at 3.
  EXPECT_EQ(document_->composition(), (sim::Span{2, 3}));
  EXPECT_EQ(document_->selection_span(), (sim::Span{3, 3}));
  // The expected numbers put a unit at 8 wide from a left edge of 100: 100 + 2 * 8 = 116 and 100 +
  // 3 * 8 = 124. The two-unit text below ends at 132.
  EXPECT_EQ(fields()->caret_rect, (Rect{116, 200, 124, 216}));
  EXPECT_TRUE(fields()->composition);

  // The next key replaces the whole marked text.
  ASSERT_EQ(update("কো"), kSOk);
  EXPECT_EQ(document_->text(), "abকো");
  EXPECT_EQ(document_->composition_text(), "কো");
  EXPECT_EQ(fields()->caret_rect, (Rect{116, 200, 132, 216}));
}

TEST_F(EditSessionTest, ACommitEndsTheCompositionAndTheTailFollowsIt) {
  ASSERT_EQ(update("কো"), kSOk);
  ASSERT_EQ(update("", "কো", " "), kSOk);
  EXPECT_EQ(document_->text(), "কো ");
  EXPECT_FALSE(document_->composition());
  EXPECT_FALSE(fields()->composition);
  EXPECT_EQ(document_->selection_span(), (sim::Span{3, 3}));

  // Without a composition the commit replaces the selection.
  document_->set_text("one two");
  // Selects "two", which the commit then replaces because the state holds no composition.
  document_->set_selection({4, 7});
  ASSERT_EQ(update("", "তিন"), kSOk);
  EXPECT_EQ(document_->text(), "one তিন");
  // Marked text emptied: the composition and its text go.
  ASSERT_EQ(update("ক"), kSOk);
  ASSERT_EQ(update(""), kSOk);
  EXPECT_EQ(document_->text(), "one তিন");
  EXPECT_FALSE(fields()->composition);
}

TEST_F(EditSessionTest, ARefusedCompositionOrRectangleWritesNothingMore) {
  document_->set_refuse_compositions(true);
  EXPECT_EQ(update("ক"), kSOk);
  EXPECT_EQ(document_->text(), "");
  EXPECT_FALSE(fields()->composition);

  document_->set_refuse_compositions(false);
  document_->set_refuse_rectangles(true);
  // Recognisable values, so the check below shows that a refused rectangle leaves the old one
  // untouched.
  fields()->caret_rect = Rect{1, 2, 3, 4};
  EXPECT_EQ(update("ক"), kSOk);
  EXPECT_EQ(document_->text(), "ক");
  EXPECT_EQ(fields()->caret_rect, (Rect{1, 2, 3, 4}));
}

TEST_F(EditSessionTest, TheFirstFailingStepEndsTheSessionAndIsReported) {
  // A read lock cannot write: the session answers why, and is not asked
  // again, since its action already ran.
  EXPECT_EQ(request(UpdateAction{"ক", std::nullopt, std::nullopt}, kEditSyncRead), kTfENoLock);
  EXPECT_EQ(document_->requests(), std::vector<uint32_t>{3});
  EXPECT_EQ(document_->text(), "");
  // The action never runs here, so it is asked for a second time without the synchronous flag, and
  // that refusal is what comes back.
  document_->set_policy(sim::LockPolicy::kRefuseAll);
  EXPECT_EQ(update("ক"), kEFail);
}

TEST_F(EditSessionTest, ReadBeforeTakesAtMost200UnitsBeforeTheSelection) {
  EXPECT_EQ(read_before(), "");
  std::string text(500, 'x');
  // Marks the first unit that should be read: with the caret at 500, the last 200 units start at
  // index 300. A window off by one would lose the "y" or start before it.
  text.replace(300, 1, "y");
  document_->set_text(text);
  const std::optional<std::string> before = read_before();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->size(), 200u);
  EXPECT_EQ(*before, text.substr(300));
}

TEST_F(EditSessionTest, ARefusedSynchronousLockRunsTheActionLaterWithoutIt) {
  document_->set_policy(sim::LockPolicy::kRefuseSync);
  EXPECT_EQ(update("ক"), kTfSAsync);
  EXPECT_EQ(document_->requests(), (std::vector<uint32_t>{7, 6}));
  EXPECT_EQ(document_->text(), "");
  EXPECT_EQ(document_->pump(), 1u);
  EXPECT_EQ(document_->text(), "ক");

  // Queued: asynchronous requests wait, synchronous ones run at once.
  document_->set_policy(sim::LockPolicy::kQueued);
  // Commits the composition the pumped session left open, so "ক" stays as plain text and later
  // writes go in at the caret.
  ASSERT_EQ(update("", "ক"), kSOk);
  EXPECT_EQ(request(UpdateAction{"", "কা", std::nullopt}, kEditReadWrite), kTfSAsync);
  // Asked for after the queued commit but run before it, which is why "!" ends up ahead of "কা".
  EXPECT_EQ(update("", std::nullopt, "!"), kSOk);
  EXPECT_EQ(document_->text(), "ক!");
  EXPECT_EQ(document_->pump(), 1u);
  EXPECT_EQ(document_->text(), "ক!কা");
}

// A session the framework runs twice does the work once.
TEST_F(EditSessionTest, ASecondDoEditSessionDoesNothing) {
  // request_edit_session makes a new session for each call, so running one session twice needs the
  // object itself. Both requests wait in the queue and pump() runs both, yet only the first finds
  // an action.
  ComRef<EditSession> session = ComRef<EditSession>::adopt(EditSession::create(
      *fakes_.module, service_->state(), ComRef<DocumentContext>::share(document_),
      UpdateAction{"", std::nullopt, "x"}));
  document_->set_policy(sim::LockPolicy::kQueued);
  HResult result = kSOk;
  ASSERT_EQ(document_->request_edit_session(7, session.get(), kEditReadWrite, &result), kSOk);
  ASSERT_EQ(document_->request_edit_session(7, session.get(), kEditReadWrite, &result), kSOk);
  EXPECT_EQ(document_->pump(), 2u);
  EXPECT_EQ(document_->text(), "x");
}

class InsertAtTargetTest : public EditSessionTest {
 protected:
  void SetUp() override {
    EditSessionTest::SetUp();
    document_->set_text("hello ");
    ASSERT_EQ(request(CaptureSelectionAction{}, kEditSyncRead), kSOk);
    // Sets each condition run_insert_at_target checks: armed, the generation insert() sends, and a
    // dictation window equal to the foreground one. The captured target is the caret at 6, after
    // "hello ".
    auto state = fields();
    state->target_armed = true;
    state->generation = 5;
    state->dictation_window = sim::SimDocument::kOwnWindow;
    fakes_.desktop->foreground = sim::SimDocument::kOwnWindow;
  }
  HResult insert() { return request(InsertAtTargetAction{"world", 5}, kEditReadWrite); }
};

TEST_F(InsertAtTargetTest, InsertsWhenNothingMoved) {
  EXPECT_EQ(insert(), kSOk);
  EXPECT_EQ(document_->text(), "hello world");
  EXPECT_TRUE(fields()->dictation_inserted);
}

TEST_F(InsertAtTargetTest, RefusesAfterAKeyAnotherWindowOrAMovedSelection) {
  // Each step breaks one condition and restores the one before it, so no refusal can hide behind
  // another. All four answer kSOk, so the text and the flag at the end are the real evidence.
  fields()->generation = 6;
  EXPECT_EQ(insert(), kSOk);
  fields()->generation = 5;
  fakes_.desktop->foreground = 0x2000;
  EXPECT_EQ(insert(), kSOk);
  fakes_.desktop->foreground = sim::SimDocument::kOwnWindow;
  document_->set_selection({0, 5});
  EXPECT_EQ(insert(), kSOk);
  fields()->target_armed = false;
  document_->set_selection({6, 6});
  EXPECT_EQ(insert(), kSOk);
  EXPECT_EQ(document_->text(), "hello ");
  EXPECT_FALSE(fields()->dictation_inserted);
}

TEST(AppIdentityTest, NamesTheExecutableAsHistoryAndExclusionsDo) {
  struct Case {
    const char* path;
    AppIdentity app;
  };
  // The first name is the lower-cased file name, beyond ASCII too. The second drops a final .exe
  // in either case and raises the first letter, leaving the rest as it was: "a.b.c.exe" gives
  // "A.b.c". A leading dot does not start an extension.
  for (const Case& c : {
           Case{"C:\\Program Files\\Microsoft Office\\WINWORD.EXE", {"winword.exe", "WINWORD"}},
           Case{"C:\\Windows\\notepad.exe", {"notepad.exe", "Notepad"}},
           Case{"/usr/bin/kiv-sim", {"kiv-sim", "Kiv-sim"}},
           Case{"C:\\tools.d\\.hidden", {".hidden", ".hidden"}},
           Case{"D:\\a.b.c.exe", {"a.b.c.exe", "A.b.c"}},
           Case{"C:\\Apps\\ÄPFEL.EXE", {"äpfel.exe", "ÄPFEL"}},
           Case{"", {"", ""}},
       }) {
    EXPECT_EQ(app_identity(c.path), c.app) << c.path;
  }
  testing::FakeProcess process;
  // A process whose path cannot be had yields the empty identity.
  process.path = std::nullopt;
  EXPECT_EQ(current_app(process), AppIdentity{});
}

}  // namespace
}  // namespace kiv::tsf
