/*
 * Converts Unicode Bangla text to Bijoy glyph codes by rewriting one list of characters in a fixed
 * sequence of passes. Vowel signs and reph are first moved to where they are written, then signs,
 * conjuncts and at last single consonants turn into glyphs. The passes share nothing but the list,
 * yet later ones look for glyphs that earlier ones wrote, or for letters not yet replaced.
 * Changing their order therefore changes the result.
 */
#include "core/src/testing/bijoy_reference.h"

#include <optional>
#include <string_view>

#include "core/src/bijoy/bijoy_table.h"

namespace kiv::core::testing {

namespace {

using namespace bijoy;
using List = std::u32string;

// Scans once from left to right without rescanning what it wrote, so `to` may contain `from`.
// `from` must not be empty, since i advances by its length.
void replace_all(List& list, std::u32string_view from, std::u32string_view to) {
  if (list.size() < from.size()) return;
  List out;
  size_t i = 0;
  while (i < list.size()) {
    if (std::u32string_view(list).substr(i, from.size()) == from) {
      out += to;
      i += from.size();
    } else {
      out += list[i++];
    }
  }
  list = out;
}

// Each entry runs over the whole list before the next one starts, so table order decides which of
// two overlapping sequences wins.
void replace_all(List& list, std::span<const Sequence> table) {
  for (const Sequence& s : table) replace_all(list, s.from, s.to);
}

bool in(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// The first index where `pred` holds, or none.
template <class Pred>
std::optional<size_t> find_first(const List& list, Pred pred) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (pred(i)) return i;
  }
  return std::nullopt;
}

// Walks from the end and holds a pre-base kar until the start of its cluster is reached:
// consonant, joiner, consonant, kar becomes kar, consonant, joiner, consonant.
void pass_pre_base(List& list) {
  List out;
  char32_t held = 0;  // none
  for (size_t k = list.size(); k-- > 0;) {
    const char32_t c = list[k];
    if (is_pre_base_kar(c)) {
      // A kar met while another is held replaces it, so of two in a row the left one stays.
      held = c;
    } else if (!held) {
      out.insert(out.begin(), c);
    } else if (k == 0) {
      // Nothing stands further left, so the kar goes in front whatever c is. Handling this first
      // also keeps list[k - 1] below in range.
      out.insert(out.begin(), c);
      out.insert(out.begin(), held);
      held = 0;
    } else if (is_consonant(c)) {
      out.insert(out.begin(), c);
      if (!is_joiner(list[k - 1])) {
        out.insert(out.begin(), held);
        held = 0;
      }
    } else if (is_joiner(c)) {
      out.insert(out.begin(), c);
    } else {
      // Any other character ends the cluster. The kar is inserted before c is, which leaves it
      // just to the right of c.
      out.insert(out.begin(), held);
      out.insert(out.begin(), c);
      held = 0;
    }
  }
  // Reached with a kar still held just when the list itself starts with one.
  if (held) out.insert(out.begin(), held);
  list = out;
}

// Drops Ra and hasanta before a cluster and writes kReph behind it: Ra, hasanta, consonant,
// joiner, consonant becomes consonant, joiner, consonant, kReph.
void pass_reph(List& list) {
  if (list.size() < 3) return;
  List out;
  bool pending = false;
  size_t i = 0;
  // A Ra and hasanta at the very end, or before ZWNJ or ZWJ, is no reph and stays as it is.
  auto reph_at = [&](size_t k) {
    return k + 2 < list.size() && list[k] == kRa && list[k + 1] == kHasanta &&
           list[k + 2] != kZwnj && list[k + 2] != kZwj;
  };
  while (i < list.size()) {
    if (!pending) {
      if (reph_at(i)) {
        // Several Ra and hasanta pairs in a row give a single reph.
        i += 2;
        while (reph_at(i)) i += 2;
        pending = true;
        continue;
      }
      out += list[i++];
      continue;
    }
    const char32_t c = list[i];
    const bool last = i + 1 == list.size();
    if (is_consonant(c)) {
      out += c;
      if (last) {
        out += kReph;
        pending = false;
      } else if (!is_joiner(list[i + 1])) {
        out += kReph;
        pending = false;
      }
    } else if (is_joiner(c)) {
      out += c;
      if (last) {
        out += kReph;
        pending = false;
      }
    } else {
      out += kReph;
      out += c;
      pending = false;
    }
    ++i;
  }
  if (pending) out += kReph;
  list = out;
}

// Expects Ra or La at `at`. A bare Ra is special and a bare La is not; after a hasanta, either is
// special if the letter before that hasanta is in its set, as La is in প্ল.
bool ra_la_special(const List& list, size_t at, std::u32string_view ra_set,
                   std::u32string_view la_set) {
  const bool three = at >= 2 && list[at - 1] == kHasanta;
  if (list[at] == kRa) {
    if (at == 0 || list[at - 1] != kHasanta) return true;
    return three && in(ra_set, list[at - 2]);
  }
  return three && in(la_set, list[at - 2]);
}

// Each turn replaces one u-kar, so the loop ends. It has to run before pass_ra_phala, because
// ra_la_special looks for a hasanta and Ra still spelled out.
void pass_u(List& list) {
  while (auto i = find_first(list, [&](size_t k) { return list[k] == 0x09C1; })) {
    const size_t k = *i;
    char32_t g = U'z';
    if (k == 0) {
      g = U'z';
    } else if (in_y_set(list[k - 1])) {
      // ষ্ণ takes z although in_y_set holds for its last letter.
      g = (k >= 3 && list[k - 3] == U'ষ' && list[k - 2] == kHasanta && list[k - 1] == U'ণ') ? U'z'
                                                                                           : U'y';
    } else if (list[k - 1] == kRa || list[k - 1] == kLa) {
      g = ra_la_special(list, k - 1, U"গতদশজথধপবভমস", U"গপবশস") ? 0x201C : U'y';
    } else if (list[k - 1] == 0x09DC || list[k - 1] == 0x09DD) {
      g = 0x2013;
    }
    list[k] = g;
  }
}

void pass_uu(List& list) {
  while (auto i = find_first(list, [&](size_t k) { return list[k] == 0x09C2; })) {
    const size_t k = *i;
    char32_t g = 0x201A;
    if (k > 0 && in_y_set(list[k - 1])) {
      g = U'~';
    } else if (k > 0 && (list[k - 1] == kRa || list[k - 1] == kLa)) {
      g = ra_la_special(list, k - 1, U"গতদশজথধপবভমস", U"গপবশস") ? 0x0192 : U'~';
    }
    list[k] = g;
  }
}

// Picks the glyph from the letter t before the hasanta, and for some letters from what precedes t.
// splice_pair keeps t, while splice_three merges it into the glyph: প্র becomes প and 0x00D6, but
// ক্র becomes 0x00B5 alone.
void pass_ra_phala(List& list) {
  if (list.size() < 2) return;
  while (auto i = find_first(list, [&](size_t k) {
           return list[k] == kHasanta && k + 1 < list.size() && list[k + 1] == kRa;
         })) {
    const size_t h = *i;
    const std::optional<char32_t> t = h >= 1 ? std::optional(list[h - 1]) : std::nullopt;
    const bool p = h >= 2 && list[h - 2] == kHasanta;
    const std::optional<char32_t> u = h >= 3 ? std::optional(list[h - 3]) : std::nullopt;
    auto splice_pair = [&](char32_t g) { list.replace(h, 2, 1, g); };
    auto splice_three = [&](char32_t g) { list.replace(h - 1, 3, 1, g); };
    if (t == U'গ' || t == U'প') splice_pair(0x00D6);
    else if (t == U'ভ') splice_three(p ? 0x00A3 : 0x00E5);
    else if (t == U'ক') splice_three(p ? 0x0152 : 0x00B5);
    else if (t == U'ত' && !p) splice_three(0x00CE);
    else if (t == U'ত' && (u == U'ক' || u == U'ত')) splice_pair(0x00AB);
    else if (t == U'ত') splice_three(0x00BF);
    else if (t == U'ফ') splice_pair(0x00AB);
    else splice_pair(0x00AA);
  }
}

void pass_da_na(List& list) {
  if (list.size() < 2) return;
  auto before_hasanta = [&](char32_t c) {
    return [&list, c](size_t k) { return list[k] == c && k + 1 < list.size() && list[k + 1] == kHasanta; };
  };
  while (auto i = find_first(list, before_hasanta(U'দ'))) {
    const size_t k = *i;
    list[k] = (k + 2 < list.size() && list[k + 2] == U'গ') ? 0x02DC : 0x2122;
  }
  while (auto i = find_first(list, before_hasanta(U'ন'))) {
    const size_t k = *i;
    const std::optional<char32_t> a = k + 2 < list.size() ? std::optional(list[k + 2]) : std::nullopt;
    // The two codes in this set are glyphs already written for ত: 0x2018 for তু after a hasanta,
    // and 0x00BF from pass_ra_phala. With them, ন gets the same form as before a plain ত.
    if (a && in(U"তথবল\u2018\u00BF", *a)) list[k] = 0x0161;
    else if (a == U'ন' || a == U'ম') list[k] = U'b';
    else list[k] = 0x203A;
  }
}

// Tests for half forms written by the caller and by pass_da_na, so it must follow both.
void pass_phala(List& list) {
  if (list.size() < 2) return;
  for (char32_t phala : {U'ব', U'ম', U'ল'}) {
    while (auto i = find_first(list, [&](size_t k) {
             return list[k] == kHasanta && k + 1 < list.size() && list[k + 1] == phala;
           })) {
      const size_t h = *i;
      // Keeps h - 1 from wrapping below zero. With h at 0, x is the hasanta itself, which is in
      // none of the literal sets below.
      const char32_t x = list[h <= 1 ? 0 : h - 1];
      char32_t g;
      if (phala == U'ব') {
        g = in(U"দনমষস\u00A4\u00AE\u00AF\u2122\u0161", x) ? U'^'
            : in(U"গপশ", x)                            ? 0x00A6
            : in(U"ধবহ", x)                            ? 0x0178
                                                        : 0x00A1;
      } else if (phala == U'ম') {
        g = in(U"\u00A4\u00AE\u00AF\u0161\u201D\u2122\u203A", x) ? 0x00A7 : x == 0x2022 ? U'g' : 0x00A5;
      } else {
        g = in_wide_set(x) ? 0x2212 : 0x00AC;
      }
      list.replace(h, 2, 1, g);
    }
  }
}

}  // namespace

std::u32string reference_unicode_to_bijoy(std::u32string list) {
  // Nukta forms and split vowels.
  replace_all(list, U"য\u09BC", U"\u09DF");
  replace_all(list, U"ড\u09BC", U"\u09DC");
  replace_all(list, U"ঢ\u09BC", U"\u09DD");
  // Splitting these vowels lets pass_pre_base move the left part alone: কো ends up as e-kar, ক,
  // aa-kar.
  replace_all(list, U"\u09CB", U"\u09C7\u09BE");
  replace_all(list, U"\u09CC", U"\u09C7\u09D7");
  pass_pre_base(list);
  // Real curly quotes get their own codes now, because later steps write 0x201C and 0x201D as
  // letter glyphs and the two could no longer be told apart.
  replace_all(list, U"\u201C", U"\u00D2");
  replace_all(list, U"\u201D", U"\u00D3");
  pass_reph(list);
  // The kars have already moved, so list[i - 1] is their final left neighbour and tells whether
  // they open a word.
  for (size_t i = 0; i < list.size(); ++i) {  // e-kar, then ai-kar
    const bool start = i == 0 || is_word_break(list[i - 1]);
    if (list[i] == 0x09C7) list[i] = start ? 0x2020 : 0x2021;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const bool start = i == 0 || is_word_break(list[i - 1]);
    if (list[i] == 0x09C8) list[i] = start ? 0x02C6 : 0x2030;
  }
  // These whole-syllable glyphs must come before pass_u, which would replace the u-kar on its own.
  replace_all(list, U"গু", U"\u00B8");
  replace_all(list, U"শু", U"\u00EF");
  replace_all(list, U"হু", U"\u00FB");
  replace_all(list, U"্তু", U"্\u2018");
  pass_u(list);
  pass_uu(list);
  replace_all(list, U"হৃ", U"\u00FC");
  for (size_t i = 0; i < list.size(); ++i) {  // ri-kar
    if (list[i] == 0x09C3) list[i] = (i > 0 && in_wide_set(list[i - 1])) ? 0x201E : 0x2026;
  }
  replace_all(list, vowel_glyphs());
  replace_all(list, U"্য", U"\u00A8");
  // Must precede the half forms and pass_da_na: they match a letter and hasanta whatever follows,
  // and would take a hasanta that ZWNJ keeps visible.
  replace_all(list, U"্\u200C", U"&");
  pass_ra_phala(list);
  replace_all(list, sign_glyphs());
  replace_all(list, conjunct_glyphs());
  // The hasanta stays for the steps below. A স্ব that is still unjoined becomes 0x00AF, hasanta,
  // ব, and pass_phala then turns the last two into ^.
  for (char32_t c : {U'ম', U'ষ', U'চ', U'ঙ', U'স'}) {  // half forms
    const char32_t g = c == U'ম' ? 0x00A4 : c == U'ষ' ? 0x00AE : c == U'চ' ? 0x201D : c == U'ঙ' ? 0x2022 : 0x00AF;
    replace_all(list, std::u32string{c, kHasanta}, std::u32string{g, kHasanta});
  }
  pass_da_na(list);
  // These wait for pass_da_na, which reads the letter after the hasanta: a ন্ত left until then
  // becomes 0x0161 and, here, 0x2014.
  replace_all(list, U"্ভ", U"\u00A2");
  replace_all(list, U"্ত", U"\u2014");
  replace_all(list, U"্থ", U"\u2019");
  replace_all(list, U"্ক", U"\u2039");
  pass_phala(list);
  replace_all(list, U"্ণ", U"\u00E8");
  replace_all(list, U"্ন", U"\u0153");
  replace_all(list, consonant_glyphs());
  List kept;  // joiners go
  for (char32_t c : list) {
    if (!is_joiner(c)) kept += c;
  }
  list = kept;
  // These compare finished glyphs, so they follow the tables: the 0x0153 written for ্ন becomes
  // 0x00E8 after K.
  replace_all(list, U"n\u00E8", U"n\u0153");  // final fixes
  replace_all(list, U"K\u0153", U"K\u00E8");
  replace_all(list, U"\u00B6y", U"\u00B6z");
  replace_all(list, U"Rz", U"Ry");
  replace_all(list, U"R\u201A", U"R~");
  replace_all(list, U"R\u2026", U"R\u201E");
  return list;
}

}  // namespace kiv::core::testing
