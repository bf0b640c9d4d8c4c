/*
 * Checks the link search on its own, then the handling of a later start with a recording shell and
 * recording services. SecondInstanceTest calls on_second_instance directly and reads back how
 * often the window was raised, which events were sent and which sign-ins the services received.
 */
#include "app/src/startup/second_instance.h"

#include <gtest/gtest.h>

#include "app/src/testing/recording_services.h"
#include "app/src/testing/recording_shell.h"

namespace kiv::app {
namespace {

using testing::RecordingServices;
using testing::RecordingShell;

TEST(FindSignedInLink, FirstArgumentThatStartsWithTheLink) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(find_signed_in_link(Args{"kiv", "kiv://signed-in"}), "kiv://signed-in");
  EXPECT_EQ(find_signed_in_link(Args{"kiv", "--page", "kiv://signed-in?code=a&state=b", "kiv://signed-in2"}),
            "kiv://signed-in?code=a&state=b");
  EXPECT_EQ(find_signed_in_link(Args{"kiv://signed-in?x"}), "kiv://signed-in?x");
  // Near misses: the comparison is case-sensitive, needs the whole prefix and allows no leading
  // space.
  EXPECT_EQ(find_signed_in_link(Args{"kiv", "KIV://SIGNED-IN?code=a", "kiv://signed-i", " kiv://signed-in"}),
            std::nullopt);
}

class SecondInstanceTest : public ::testing::Test {
 protected:
  RecordingShell shell_;
  RecordingServices services_;
  // Built from shell_, so it has to be declared after it.
  Application app_{shell_, {"kiv"}};
};

TEST_F(SecondInstanceTest, RaisesTheWindowAndNavigates) {
  on_second_instance(app_, services_, {"/usr/bin/kiv", "--page", "fonts"}, "/home/u");
  EXPECT_EQ(shell_.raises(), 1);
  EXPECT_EQ(shell_.events(), (std::vector<RecordingShell::Event>{
                                 {"navigate", R"({"page":"fonts","tab":null,"share":null,"text":null})"}}));
  // The program path is not an option, even when it looks like one.
  on_second_instance(app_, services_, {"--page=x"}, "");
  EXPECT_EQ(shell_.events().back().payload, R"({"page":null,"tab":null,"share":null,"text":null})");
}

TEST_F(SecondInstanceTest, ASignInLinkFinishesTheSignInWithoutNavigating) {
  // The "--page fonts" has no effect here: a link at any position ends the handling before the
  // options are parsed.
  on_second_instance(app_, services_, {"kiv", "--page", "fonts", "kiv://signed-in?code=c&state=s"}, "");
  EXPECT_EQ(services_.sign_ins(1), std::vector<std::string>{"kiv://signed-in?code=c&state=s"});
  EXPECT_EQ(shell_.raises(), 1);
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(SecondInstanceTest, WithoutAMainWindowNothingHappens) {
  // raise_main_window then reports false, which stops an ordinary start before "navigate"; the
  // sign-in path ignores that result.
  shell_.set_has_main_window(false);
  on_second_instance(app_, services_, {"kiv", "--page", "fonts"}, "");
  EXPECT_TRUE(shell_.events().empty());
  // The sign-in still runs.
  on_second_instance(app_, services_, {"kiv", "kiv://signed-in?code=c"}, "");
  EXPECT_EQ(services_.sign_ins(1).size(), 1u);
}

}  // namespace
}  // namespace kiv::app
