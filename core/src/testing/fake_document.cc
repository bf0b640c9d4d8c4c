/*
 * Plays the host's part for one key: the commit goes in first, then the key's own effect if the
 * session let it through.
 */
#include "core/src/testing/fake_document.h"

#include "core/src/base/utf.h"

namespace kiv::core::testing {

void FakeDocument::apply(const KeyPress& key, const KeyResult& result) {
  if (result.commit) insert(*result.commit);
  // AltGr is not among these, so its characters are typed.
  if (result.consumed || (key.modifiers & (kCtrl | kAltOrWin)) != 0) return;
  if (!is_special_key(key.code)) {
    append_utf8(text_, key.code);
    return;
  }
  switch (special_key(key.code)) {
    case kKeySpace: text_.push_back(' '); break;
    case kKeyEnter: text_.push_back('\n'); break;
    case kKeyBackspace:
      // Removes a whole scalar value, however many bytes it takes.
      if (!text_.empty()) text_.resize(scalar_start_before(text_, text_.size()));
      break;
    default: break;
  }
}

void FakeDocument::insert(std::string_view text) {
  marked_.clear();
  text_.append(text);
}

}  // namespace kiv::core::testing
