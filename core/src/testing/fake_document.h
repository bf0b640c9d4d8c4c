// A document as an application holds it, for the hosts' tests and the
// command-line hosts (key scripts, kivtool, the text service's tests): the
// committed text with the caret at its end, and the composition shown at
// the caret. It applies what a typing session answered for a key the way a
// host does and decides nothing itself. One thread at a time.
#pragma once

#include <string>
#include <string_view>

#include "core/src/keys/key_names.h"
#include "core/src/session/key_result.h"

namespace kiv::core::testing {

class FakeDocument {
 public:
  // The session's answer for a key: its commit replaces the composition,
  // then a key the session let through has its ordinary effect (a
  // character is typed, Space and Enter insert a space and a line feed,
  // Backspace deletes the character before the caret); with Ctrl or Alt
  // held it changes nothing. Set the composition again afterwards.
  void apply(const KeyPress& key, const KeyResult& result);
  // A text the host commits at the caret (a chosen candidate, a prediction).
  void insert(std::string_view text);
  // The composition shown at the caret, replaced whole.
  void set_marked(std::string_view marked) { marked_ = std::string(marked); }

  const std::string& text() const { return text_; }
  const std::string& marked() const { return marked_; }
  // The text as the user sees it: the committed text and the composition.
  std::string shown() const { return text_ + marked_; }

 private:
  std::string text_;
  std::string marked_;
};

}  // namespace kiv::core::testing
