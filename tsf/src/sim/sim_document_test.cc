/*
 * Drives a SimDocument through its public calls and checks the text, selection and key log it ends
 * with. Calls that need a lock go through in_session, which wraps a lambda in a LambdaSession and
 * asks the document to run it under a fresh cookie. Text and selection are set up outside any
 * session, as the application's own doing. The document keeps its default policy here, so a
 * session has finished by the time in_session returns.
 */
#include "tsf/src/sim/sim_document.h"

#include <gtest/gtest.h>

#include "tsf/src/interfaces.h"
#include "tsf/src/send_key.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf::sim {
namespace {

// An edit session that runs a test's lambda under the cookie it is given.
template <class Body>
class LambdaSession final : public ComEditSession {
 public:
  explicit LambdaSession(Body body) : body_(std::move(body)) {}
  HResult KIV_COM_CALL QueryInterface(const Guid*, void**) override { return kENoInterface; }
  // Constant counts: the session lives on the stack of in_session, so no release may delete it.
  uint32_t KIV_COM_CALL AddRef() override { return 2; }
  uint32_t KIV_COM_CALL Release() override { return 1; }
  HResult KIV_COM_CALL DoEditSession(EditCookie cookie) override { return body_(cookie); }

 private:
  Body body_;
};

template <class Body>
HResult in_session(SimDocument& document, Body body, uint32_t flags = 7) {
  // The session dies with this call, so the document must run it inside the request and not queue
  // it for pump().
  LambdaSession<Body> session(std::move(body));
  HResult result = kSOk;
  const HResult hr = document.request_edit_session(1, &session, flags, &result);
  // A refused request leaves the session's own result unset by the lambda, so the request's
  // failure is reported first.
  return failed(hr) ? hr : result;
}

class SimDocumentTest : public ::testing::Test {
 protected:
  ComRef<SimDocument> document_ = ComRef<SimDocument>::adopt(SimDocument::create());
};

TEST_F(SimDocumentTest, NothingIsReadOrWrittenOutsideItsLock) {
  EditCookie kept = 0;
  ASSERT_EQ(in_session(*document_,
                       [&](EditCookie cookie) {
                         kept = cookie;
                         return kSOk;
                       }),
            kSOk);
  const char16_t text[] = u"x";
  // The cookie was valid inside the session; once that has ended, both writing and reading with it
  // must fail.
  EXPECT_EQ(document_->insert_at_selection(kept, text, 1), kTfENoLock);
  TextRange* range = nullptr;
  EXPECT_EQ(document_->selection(kept, &range), kTfENoLock);
  EXPECT_EQ(document_->text(), "");
}

TEST_F(SimDocumentTest, CapturedRangesAndCompositionsFollowTheText) {
  document_->set_text("abc");
  document_->set_selection({1, 2});
  TextRange* captured = nullptr;
  ASSERT_EQ(
      in_session(*document_, [&](EditCookie c) { return document_->selection(c, &captured); }),
      kSOk);
  const ComRef<TextRange> range = ComRef<TextRange>::adopt(captured);
  document_->set_selection({0, 0});
  ASSERT_EQ(in_session(*document_,
                       [&](EditCookie c) { return document_->insert_at_selection(c, u"zz", 2); }),
            kSOk);
  EXPECT_EQ(document_->text(), "zzabc");
  // The captured range covered "b" at {1, 2}. Two units inserted at 0 move it to {3, 4}, so
  // selecting that span must compare as the same range.
  document_->set_selection({3, 4});
  Bool same = 0;
  ASSERT_EQ(in_session(*document_,
                       [&](EditCookie c) {
                         TextRange* now = nullptr;
                         const HResult hr = document_->selection(c, &now);
                         // Adopted before the result is looked at, so the reference is let go on
                         // either path.
                         const ComRef<TextRange> held = ComRef<TextRange>::adopt(now);
                         return failed(hr) ? hr : document_->same_range(c, range.get(), now, &same);
                       }),
            kSOk);
  EXPECT_EQ(same, 1);
}

TEST_F(SimDocumentTest, ResentKeysAreAppliedAsAnApplicationWould) {
  document_->set_text("ab");
  const std::array<KeyInput, 8> keys = {
      KeyInput{vk::kBack, 0},
      KeyInput{vk::kBack, kKeyEventKeyUp},
      KeyInput{vk::kReturn, 0},
      KeyInput{vk::kLeft, kKeyEventExtended},
      KeyInput{vk::kLeft, kKeyEventExtended},
      KeyInput{vk::kDelete, kKeyEventExtended},
      KeyInput{vk::kEnd, kKeyEventExtended},
      KeyInput{0x53, 0},
  };
  // The key-up counts as accepted too, although it changes no text and is missing from the log of
  // presses below.
  EXPECT_EQ(document_->send_input(keys), 8u);
  // "ab" -> "a" -> "a\n", back over both, "a" deleted, End of the line.
  EXPECT_EQ(document_->text(), "\n");
  // End stops before the line break, so the caret stays at 0 and does not move past "\n".
  EXPECT_EQ(document_->selection_span(), (Span{0, 0}));
  EXPECT_EQ(document_->resent_keys(),
            (std::vector<uint16_t>{vk::kBack, vk::kReturn, vk::kLeft, vk::kLeft, vk::kDelete,
                                   vk::kEnd, 0x53}));
}

}  // namespace
}  // namespace kiv::tsf::sim
