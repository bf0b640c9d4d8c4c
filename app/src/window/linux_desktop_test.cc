/*
 * Compares the argument lists built for zenity with literal ones, order included, so no dialog
 * opens and zenity need not be installed.
 */
#include "app/src/window/linux_desktop.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

TEST(ZenityTest, AMessageIsShownAsPlainText) {
  // The text holds markup characters on purpose: they must reach --text unescaped, beside the
  // --no-markup that has zenity show them as they are.
  MessageBox box{"Delete all history?", "<b>All</b> & everything", "warning", "Delete", "Cancel"};
  EXPECT_EQ(zenity_message_args(box),
            (std::vector<std::string>{"zenity", "--question", "--title=Delete all history?", "--no-markup",
                                      "--text=<b>All</b> & everything", "--ok-label=Delete", "--cancel-label=Cancel",
                                      "--icon-name=dialog-warning"}));
  // With no cancel label there is nothing to choose, so the argument after the program name is
  // --info instead of --question.
  MessageBox info{"Kiv", "Saved", "info", "OK", std::nullopt};
  EXPECT_EQ(zenity_message_args(info)[1], "--info");
}

TEST(ZenityTest, FileDialogs) {
  FileDialog save{std::nullopt, "/home/u/Downloads/Kiv insights.png", {{"PNG image", {"png"}}}};
  EXPECT_EQ(zenity_file_args(save, true),
            (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=/home/u/Downloads/Kiv insights.png", "--file-filter=PNG image | *.png"}));
  // Two extensions in one filter stay one argument, their patterns separated by a space.
  FileDialog open{"Choose a program", std::nullopt, {{"Programs", {"exe", "bat"}}}};
  EXPECT_EQ(zenity_file_args(open, false),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Choose a program",
                                      "--file-filter=Programs | *.exe *.bat"}));
}

}  // namespace
}  // namespace kiv::app
