// The composition step of fixed-layout typing: each key's text is added to
// the word being typed by fixed rules for hasanta and vowel signs and by
// five user options.
//
// The composer owns one FixedComposition and calls compose_fixed for every
// key whose layout_output gave a text, on its own thread. Everything here is
// plain value work on a few characters; nothing allocates beyond the buffer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/src/records/settings.h"

namespace kiv::core {

// The five fixed-layout settings; a new composer starts with these defaults.
struct FixedOptions {
  bool vowel_forming = true;     // a kar at a word's start types its vowel
  bool old_reph = true;          // a reph typed after its cluster moves before it
  bool chandra_fix = true;       // a kar typed after ঁ goes before it
  bool old_kar_order = false;    // ি ে ৈ are typed before their consonant
  bool traditional_kar = false;  // U+200C between a consonant and ু ূ ৃ

  bool operator==(const FixedOptions&) const = default;
};

FixedOptions fixed_options(const Settings& settings);

// The word being typed on a fixed layout.
struct FixedComposition {
  // The Bangla text of the word; it is the marked text.
  std::u32string fixed_buffer;
  // A pre-base vowel sign held back under old_kar_order until its consonant
  // is typed; never shown.
  std::optional<char32_t> pending_kar;

  // Open while the buffer holds text or a kar is held back.
  bool open() const { return !fixed_buffer.empty() || pending_kar.has_value(); }
  std::string marked_text() const;
  // Drops the held kar when there is one, else the buffer's last character.
  void backspace();
  // Hands out the buffer and drops the held kar.
  std::string take_commit();
  void clear();
};

// Adds one key's text to the composition. An empty text changes nothing.
void compose_fixed(FixedComposition& state, std::string_view text, const FixedOptions& options);

// True when a vowel sign typed now becomes its independent vowel (with
// vowel_forming on): the buffer is empty or ends in a vowel sign, a vowel or
// ASCII punctuation other than & and '.
bool vowel_position(std::u32string_view fixed_buffer);

}  // namespace kiv::core
