/*
 * Feeds raw bytes to decode_terminal and compares the names of the keys that come out. The helper
 * flattens keys and command prefixes into one list of strings, so a single comparison covers their
 * kind, modifiers and order.
 */
#include "tools/kiv-sim/terminal_keys.h"

#include <gtest/gtest.h>

#include "tsf/src/sim/sim_app.h"

namespace kiv::sim {
namespace {

std::vector<std::string> tokens(std::string_view bytes) {
  std::vector<std::string> out;
  for (const TerminalEvent& event : decode_terminal(bytes)) {
    out.push_back(std::holds_alternative<CommandPrefix>(event)
                      ? "prefix"
                      : tsf::sim::key_name(std::get<tsf::sim::SimKey>(event).vk,
                                           std::get<tsf::sim::SimKey>(event).keyboard));
  }
  return out;
}

TEST(TerminalKeysTest, BytesBecomeTheKeysThatTypeThem) {
  // Names are those of physical keys, so "K" and "{" come back with Shift.
  EXPECT_EQ(tokens("aK {"), (std::vector<std::string>{"A", "Shift+K", "Space", "Shift+OEM4"}));
  // The Esc stands last because a byte after it could make it part of a sequence or an Alt key.
  EXPECT_EQ(tokens("\r\t\x7f\x1b"), (std::vector<std::string>{"Enter", "Tab", "Backspace", "Esc"}));
  EXPECT_EQ(tokens("\x1b[A\x1b[D\x1b[Z\x1b[3~"),
            (std::vector<std::string>{"Up", "Left", "Shift+Tab", "Delete"}));
  EXPECT_EQ(tokens("\x13\x1bx\x1d"), (std::vector<std::string>{"Ctrl+S", "Alt+X", "prefix"}));
  // Sequences of keys we do not read, and bytes of other characters, are
  // dropped.
  EXPECT_EQ(tokens("\x1b[15~" "\xe0\xa6\x95" "b"), std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace kiv::sim
