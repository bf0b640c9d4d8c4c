#include "core/src/bijoy/bijoy.h"

#include <algorithm>
#include <array>

#include "core/src/base/utf.h"
#include "core/src/bijoy/bijoy_table.h"

namespace kiv::core {

// Each pass reads `in` and writes `out` (or rewrites one element in place),
// in one scan. Where a rule looks back at characters an earlier step of the
// same pass has already rewritten, the scan keeps the rewritten characters
// in `out` and reads them from there, so the result equals running the rule
// again from the start after every change.
namespace {

using namespace bijoy;
using Text = std::u32string;

constexpr char32_t kU = 0x09C1, kUu = 0x09C2, kRi = 0x09C3;
constexpr char32_t kE = 0x09C7, kAi = 0x09C8;
constexpr char32_t kO = 0x09CB, kAu = 0x09CC, kAuLength = 0x09D7;
constexpr char32_t kNukta = 0x09BC;
constexpr char32_t kYa = 0x09AF, kDda = 0x09A1, kDdha = 0x09A2;
constexpr char32_t kRra = 0x09DC, kRha = 0x09DD, kYya = 0x09DF;
constexpr char32_t kTa = 0x09A4, kNa = 0x09A8, kDa = 0x09A6;

// Texts through `step`: a pass that reads `in`, appends to `out`.
class Pipeline {
 public:
  explicit Pipeline(Text text) : cur_(std::move(text)) { next_.reserve(cur_.size() + 16); }

  template <class Pass>
  void run(Pass pass) {
    next_.clear();
    pass(std::u32string_view(cur_), next_);
    cur_.swap(next_);
  }
  Text& text() { return cur_; }

 private:
  Text cur_, next_;
};

// One table of single-character sources as a lookup over the Devanagari
// and Bengali blocks (the danda signs are Devanagari); the sources of each table are distinct and its outputs are never
// sources again, so one scan does what one replace-all per entry would.
class CharMap {
 public:
  explicit CharMap(std::initializer_list<std::span<const Sequence>> tables) {
    for (auto table : tables) {
      for (const Sequence& s : table) to_[s.from.front() - kFirst] = s.to;
    }
  }
  void apply(std::u32string_view in, Text& out) const {
    for (char32_t c : in) {
      if (c >= kFirst && c < kFirst + kSize && !to_[c - kFirst].empty()) out.append(to_[c - kFirst]);
      else out.push_back(c);
    }
  }

 private:
  static constexpr char32_t kFirst = 0x0900;
  static constexpr char32_t kSize = 0x100;
  std::array<std::u32string_view, kSize> to_{};
};

void split_vowels(std::u32string_view in, Text& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    const bool nukta_next = i + 1 < in.size() && in[i + 1] == kNukta;
    if (nukta_next && (c == kYa || c == kDda || c == kDdha)) {
      out.push_back(c == kYa ? kYya : c == kDda ? kRra : kRha);
      ++i;
    } else if (c == kO || c == kAu) {
      out.push_back(kE);
      out.push_back(c == kO ? 0x09BE : kAuLength);
    } else {
      out.push_back(c);
    }
  }
}

// Walks backwards, so a pre-base kar ends up in front of the whole cluster
// it follows.
void pre_base_order(std::u32string_view in, Text& out) {
  char32_t held = 0;
  for (size_t i = in.size(); i-- > 0;) {
    const char32_t c = in[i];
    if (is_pre_base_kar(c)) {
      held = c;
    } else if (!held) {
      out.push_back(c);
    } else if (i == 0 || (is_consonant(c) && !is_joiner(in[i - 1]))) {
      out.push_back(c);
      out.push_back(held);
      held = 0;
    } else if (is_consonant(c) || is_joiner(c)) {
      out.push_back(c);
    } else {
      out.push_back(held);
      out.push_back(c);
      held = 0;
    }
  }
  if (held) out.push_back(held);
  std::reverse(out.begin(), out.end());
}

void quotation_marks(std::u32string_view in, Text& out) {
  for (char32_t c : in) out.push_back(c == 0x201C ? 0x00D2 : c == 0x201D ? 0x00D3 : c);
}

bool starts_reph(std::u32string_view in, size_t i) {
  return i + 2 < in.size() && in[i] == kRa && in[i + 1] == kHasanta && in[i + 2] != kZwnj &&
         in[i + 2] != kZwj;
}

// র্ before a cluster becomes © after it.
void reph(std::u32string_view in, Text& out) {
  if (in.size() < 3) {
    out.append(in);
    return;
  }
  bool pending = false;
  for (size_t i = 0; i < in.size(); ++i) {
    if (!pending && starts_reph(in, i)) {
      i += 2;
      while (starts_reph(in, i)) i += 2;
      pending = true;
    }
    const char32_t c = in[i];
    if (!pending) {
      out.push_back(c);
      continue;
    }
    const bool last = i + 1 == in.size();
    if (is_consonant(c) || is_joiner(c)) {
      out.push_back(c);
      if (last || (is_consonant(c) && !is_joiner(in[i + 1]))) {
        out.push_back(kReph);
        pending = false;
      }
    } else {
      out.push_back(kReph);
      out.push_back(c);
      pending = false;
    }
  }
  if (pending) out.push_back(kReph);
}

void e_ai_glyphs(std::u32string_view in, Text& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    const bool at_word_start = i == 0 || is_word_break(in[i - 1]);
    if (c == kE) out.push_back(at_word_start ? 0x2020 : 0x2021);
    else if (c == kAi) out.push_back(at_word_start ? 0x02C6 : 0x2030);
    else out.push_back(c);
  }
}

void u_ligatures(std::u32string_view in, Text& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    const char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
    if (next == kU && (c == U'গ' || c == U'শ' || c == U'হ')) {
      out.push_back(c == U'গ' ? 0x00B8 : c == U'শ' ? 0x00EF : 0x00FB);
      ++i;
    } else if (c == kHasanta && next == kTa && i + 2 < in.size() && in[i + 2] == kU) {
      out.push_back(kHasanta);
      out.push_back(0x2018);
      i += 2;
    } else {
      out.push_back(c);
    }
  }
}

// The hooked glyph of u-kar or uu-kar after র or ল (`at` is the index of
// the র or ল): `special` after a lone র or a র-phala of the listed
// consonants, and after a ল-phala of গ প ব শ স; `plain` otherwise.
char32_t ra_la_choice(const Text& t, size_t at, char32_t special, char32_t plain) {
  const bool phala = at >= 2 && t[at - 1] == kHasanta;
  const char32_t x = phala ? t[at - 2] : 0;
  if (t[at] == kRa) {
    if (at == 0 || t[at - 1] != kHasanta) return special;
    static constexpr std::u32string_view kRaPhalaSpecial = U"গতদশজথধপবভমস";
    return phala && kRaPhalaSpecial.find(x) != std::u32string_view::npos ? special : plain;
  }
  static constexpr std::u32string_view kLaPhalaSpecial = U"গপবশস";
  return phala && kLaPhalaSpecial.find(x) != std::u32string_view::npos ? special : plain;
}

void u_uu_glyphs(Text& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != kU) continue;
    if (i == 0) {
      t[i] = U'z';
      continue;
    }
    const char32_t prev = t[i - 1];
    if (in_y_set(prev)) {
      const bool after_ssa_nna = i >= 3 && t[i - 3] == U'ষ' && t[i - 2] == kHasanta && prev == U'ণ';
      t[i] = after_ssa_nna ? U'z' : U'y';
    } else if (prev == kRa || prev == kLa) {
      t[i] = ra_la_choice(t, i - 1, 0x201C, U'y');
    } else if (prev == kRra || prev == kRha) {
      t[i] = 0x2013;
    } else {
      t[i] = U'z';
    }
  }
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != kUu) continue;
    const char32_t prev = i == 0 ? 0 : t[i - 1];
    if (i == 0) t[i] = 0x201A;
    else if (in_y_set(prev)) t[i] = U'~';
    else if (prev == kRa || prev == kLa) t[i] = ra_la_choice(t, i - 1, 0x0192, U'~');
    else t[i] = 0x201A;
  }
}

void ri_glyphs(std::u32string_view in, Text& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c == U'হ' && i + 1 < in.size() && in[i + 1] == kRi) {
      out.push_back(0x00FC);
      ++i;
    } else if (c == kRi) {
      out.push_back(!out.empty() && in_wide_set(out.back()) ? 0x201E : 0x2026);
    } else {
      out.push_back(c);
    }
  }
}

// hasanta + য and hasanta + ZWNJ.
void ya_phala(std::u32string_view in, Text& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
    if (in[i] == kHasanta && (next == kYa || next == kZwnj)) {
      out.push_back(next == kYa ? 0x00A8 : U'&');
      ++i;
    } else {
      out.push_back(in[i]);
    }
  }
}

// `out` holds the finished text before the pair, so t, p and u are read
// from its end.
void ra_phala(std::u32string_view in, Text& out) {
  if (in.size() < 2) {
    out.append(in);
    return;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (!(in[i] == kHasanta && i + 1 < in.size() && in[i + 1] == kRa)) {
      out.push_back(in[i]);
      continue;
    }
    ++i;
    const size_t n = out.size();
    const char32_t t = n >= 1 ? out[n - 1] : 0;
    const bool p = n >= 2 && out[n - 2] == kHasanta;
    const char32_t u = n >= 3 ? out[n - 3] : 0;
    auto with_t = [&](char32_t glyph) { out.back() = glyph; };
    switch (t) {
      case U'গ': case U'প': out.push_back(0x00D6); break;
      case U'ভ': with_t(p ? 0x00A3 : 0x00E5); break;
      case U'ক': with_t(p ? 0x0152 : 0x00B5); break;
      case U'ত':
        if (!p) with_t(0x00CE);
        else if (u == U'ক' || u == U'ত') out.push_back(0x00AB);
        else with_t(0x00BF);
        break;
      case U'ফ': out.push_back(0x00AB); break;
      default: out.push_back(0x00AA); break;
    }
  }
}

// Conjuncts only occur inside runs "C ্ C ্ C ..." of consonants; a glyph
// never joins two runs, so applying every table entry in order to each run
// alone gives the same as applying each entry to the whole text.
void conjuncts(std::u32string_view in, Text& out) {
  auto member = [](char32_t c) { return c >= 0x0995 && c <= 0x09DF && is_consonant(c); };
  Text run, next;
  for (size_t i = 0; i < in.size();) {
    if (!member(in[i])) {
      out.push_back(in[i++]);
      continue;
    }
    size_t j = i + 1;
    while (j + 1 < in.size() && in[j] == kHasanta && member(in[j + 1])) j += 2;
    if (j - i < 3) {
      out.append(in.substr(i, j - i));
      i = j;
      continue;
    }
    run.assign(in.substr(i, j - i));
    for (const Sequence& s : conjunct_glyphs()) {
      if (run.size() < s.from.size() || run.find(s.from) == Text::npos) continue;
      next.clear();
      for (size_t k = 0; k < run.size();) {
        if (std::u32string_view(run).substr(k, s.from.size()) == s.from) {
          next.append(s.to);
          k += s.from.size();
        } else {
          next.push_back(run[k++]);
        }
      }
      run.swap(next);
    }
    out.append(run);
    i = j;
  }
}

void half_forms(Text& t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i + 1] != kHasanta) continue;
    switch (t[i]) {
      case U'ম': t[i] = 0x00A4; break;
      case U'ষ': t[i] = 0x00AE; break;
      case U'চ': t[i] = 0x201D; break;
      case U'ঙ': t[i] = 0x2022; break;
      case U'স': t[i] = 0x00AF; break;
      default: continue;
    }
    ++i;
  }
}

void da_na_before_hasanta(Text& t) {
  if (t.size() < 2) return;
  auto after = [&](size_t i) { return i + 2 < t.size() ? t[i + 2] : 0; };
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == kDa && t[i + 1] == kHasanta) t[i] = after(i) == U'গ' ? 0x02DC : 0x2122;
  }
  static constexpr std::u32string_view kSh = U"তথবল\u2018\u00BF";
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != kNa || t[i + 1] != kHasanta) continue;
    const char32_t a = after(i);
    if (a && kSh.find(a) != std::u32string_view::npos) t[i] = 0x0161;
    else if (a == kNa || a == U'ম') t[i] = U'b';
    else t[i] = 0x203A;
  }
}

// Pairs of hasanta and a consonant with a glyph of their own.
template <size_t N>
void hasanta_pairs(std::u32string_view in, Text& out, const std::array<char32_t, N>& from,
                   const std::array<char32_t, N>& to) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == kHasanta && i + 1 < in.size()) {
      const auto it = std::find(from.begin(), from.end(), in[i + 1]);
      if (it != from.end()) {
        out.push_back(to[it - from.begin()]);
        ++i;
        continue;
      }
    }
    out.push_back(in[i]);
  }
}

char32_t phala_glyph(char32_t phala, char32_t prev) {
  auto in = [prev](std::u32string_view set) { return set.find(prev) != std::u32string_view::npos; };
  if (phala == U'ব') {
    if (in(U"দনমষস\u00A4\u00AE\u00AF\u2122\u0161")) return U'^';
    if (in(U"গপশ")) return 0x00A6;
    if (in(U"ধবহ")) return 0x0178;
    return 0x00A1;
  }
  if (phala == U'ম') {
    if (in(U"\u00A4\u00AE\u00AF\u0161\u201D\u2122\u203A")) return 0x00A7;
    if (prev == 0x2022) return U'g';
    return 0x00A5;
  }
  return in_wide_set(prev) ? 0x2212 : 0x00AC;
}

// One phala consonant per scan, in the order ব, ম, ল: the glyph of each
// pair depends on the character before it, which an earlier scan may have
// rewritten.
void phala(std::u32string_view in, Text& out, char32_t consonant) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == kHasanta && i + 1 < in.size() && in[i + 1] == consonant) {
      out.push_back(phala_glyph(consonant, out.empty() ? in[i] : out.back()));
      ++i;
    } else {
      out.push_back(in[i]);
    }
  }
}

void drop_joiners(std::u32string_view in, Text& out) {
  for (char32_t c : in) {
    if (!is_joiner(c)) out.push_back(c);
  }
}

// n è, K œ, ¶ y, R z, R ‚, R …: the second glyph of each pair is fixed by the
// first; no pair's second glyph starts another pair.
void final_fixes(Text& t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    char32_t& b = t[i + 1];
    const char32_t was = b;
    switch (t[i]) {
      case U'n': if (b == 0x00E8) b = 0x0153; break;
      case U'K': if (b == 0x0153) b = 0x00E8; break;
      case 0x00B6: if (b == U'y') b = U'z'; break;
      case U'R':
        if (b == U'z') b = U'y';
        else if (b == 0x201A) b = U'~';
        else if (b == 0x2026) b = 0x201E;
        break;
      default: break;
    }
    if (b != was) ++i;
  }
}

}  // namespace

std::u32string unicode_to_bijoy(std::u32string text) {
  static const CharMap kVowels({vowel_glyphs()});
  static const CharMap kSigns({sign_glyphs()});
  static const CharMap kConsonants({consonant_glyphs()});
  Pipeline p(std::move(text));
  p.run(split_vowels);
  p.run(pre_base_order);
  p.run(quotation_marks);
  p.run(reph);
  p.run(e_ai_glyphs);
  p.run(u_ligatures);
  u_uu_glyphs(p.text());
  p.run(ri_glyphs);
  p.run([](std::u32string_view in, Text& out) { kVowels.apply(in, out); });
  p.run(ya_phala);
  p.run(ra_phala);
  p.run([](std::u32string_view in, Text& out) { kSigns.apply(in, out); });
  p.run(conjuncts);
  half_forms(p.text());
  da_na_before_hasanta(p.text());
  p.run([](std::u32string_view in, Text& out) {
    hasanta_pairs<4>(in, out, {U'ভ', U'ত', U'থ', U'ক'}, {0x00A2, 0x2014, 0x2019, 0x2039});
  });
  if (p.text().size() >= 2) {
    for (char32_t c : {U'ব', U'ম', U'ল'}) {
      p.run([c](std::u32string_view in, Text& out) { phala(in, out, c); });
    }
  }
  p.run([](std::u32string_view in, Text& out) {
    hasanta_pairs<2>(in, out, {U'ণ', kNa}, {0x00E8, 0x0153});
  });
  p.run([](std::u32string_view in, Text& out) { kConsonants.apply(in, out); });
  p.run(drop_joiners);
  final_fixes(p.text());
  return std::move(p.text());
}

std::string unicode_to_bijoy(std::string_view text) {
  return utf32_to_utf8(unicode_to_bijoy(utf8_to_utf32(text)));
}

}  // namespace kiv::core
