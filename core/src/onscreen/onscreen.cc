#include "core/src/onscreen/onscreen.h"

#include <string_view>

#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"

namespace kiv::core {

namespace {

// Signs that combine with the letter before them are shown on a dotted
// circle. The vowel-sign range is taken whole, its unassigned code points
// included; avagraha (U+09BD) and khanda ta (U+09CE) stand on their own.
bool combines_with_preceding(char32_t c) {
  return (c >= 0x0981 && c <= 0x0983) || c == 0x09BC || (c >= 0x09BE && c <= 0x09CD) ||
         c == 0x09D7 || c == 0x09E2 || c == 0x09E3;
}

OnscreenKey character_key(std::string_view piece) {
  OnscreenKey key;
  key.text = std::string(piece);
  size_t pos = 0;
  const char32_t first = decode_utf8(piece, pos);
  if (piece == "\u200C") key.label = "ZWNJ";
  else if (piece == "\u200D") key.label = "ZWJ";
  else if (combines_with_preceding(first)) key.label = "\u25CC" + key.text;
  else key.label = key.text;
  return key;
}

// A special key as the board shows it: labelled with its name in the key
// table, typing nothing itself, named by its on-screen name.
OnscreenKey special(KeyCode code, float width) {
  const SpecialKey& key = *special_key_entry(code);
  return {std::string(key.name), "", std::string(key.onscreen), width};
}

}  // namespace

std::vector<OnscreenKey> parse_row(std::string_view row) {
  std::vector<OnscreenKey> keys;
  size_t start = 0;
  while (start <= row.size()) {
    size_t space = row.find(' ', start);
    if (space == std::string_view::npos) space = row.size();
    if (space > start) keys.push_back(character_key(row.substr(start, space - start)));
    start = space + 1;
  }
  return keys;
}

std::vector<OnscreenPage> onscreen_pages() {
  // ড় ঢ় য় are written as the letter and the nukta (U+09BC), and the two
  // joiners by their code points, so that no editor can change them.
  return {
      {"consonants",
       "Consonants",
       {parse_row("ক খ গ ঘ ঙ য র ল"), parse_row("চ ছ জ ঝ ঞ শ ষ স"),
        parse_row("ট ঠ ড ঢ ণ হ \u09A1\u09BC \u09A2\u09BC"), parse_row("ত থ দ ধ ন \u09AF\u09BC ৎ ং"),
        parse_row("প ফ ব ভ ম ঃ ঁ ্")}},
      {"vowels",
       "Vowels and vowel signs",
       {parse_row("\u09BE \u09BF \u09C0 \u09C1 \u09C2 \u09C3 \u09C7 \u09C8 \u09CB \u09CC"),
        parse_row("অ আ ই ঈ উ ঊ ঋ এ ঐ ও ঔ")}},
      {"conjuncts",
       "Conjuncts",
       {parse_row("ক্ষ ঙ্ক ঙ্গ জ্ঞ ঞ্চ ঞ্ছ ঞ্জ"), parse_row("ত্ত ষ্ণ হ্ম ণ্ড ্য ্র")}},
      {"digits",
       "Digits and signs",
       {parse_row("০ ১ ২ ৩ ৪ ৫ ৬ ৭ ৮ ৯"), parse_row("। ৳ ৰ ৱ \u200D \u200C")}},
      {"extra", "Less used", {parse_row("ঌ ় ঽ ৄ ৗ ৠ ৡ ৢ ৣ"), parse_row("৲ ৴ ৵ ৶ ৷ ৸ ৹ ৺")}},
      {"keys",
       "Keys",
       {{special(kKeyTab, 1.5f), special(kKeySpace, 5.0f), special(kKeyBackspace, 2.0f),
         special(kKeyEnter, 1.5f)}}},
  };
}

std::string onscreen_pages_json(const std::vector<OnscreenPage>& pages) {
  return json::write_text(pages);
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<OnscreenKey>> RecordTable<OnscreenKey>::fields() {
  static const FieldDef<OnscreenKey> k[] = {
      field<&OnscreenKey::label>("label"),
      field<&OnscreenKey::text>("text"),
      field<&OnscreenKey::key>("key", kOptional, [](const OnscreenKey& key) { return !key.key; }),
      field<&OnscreenKey::width>("width"),
  };
  return k;
}

std::span<const FieldDef<OnscreenPage>> RecordTable<OnscreenPage>::fields() {
  static const FieldDef<OnscreenPage> k[] = {
      field<&OnscreenPage::id>("id"),
      field<&OnscreenPage::title>("title"),
      field<&OnscreenPage::rows>("rows"),
  };
  return k;
}

}  // namespace kiv::core::json
