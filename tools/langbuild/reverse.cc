/*
 * Judges whether a string is a well-formed Bangla word and makes the roman spellings for it.
 * word_fault walks the code points and names the first fault. roman_spellings turns invalid words
 * away, has units_of cut the others into consonant clusters, vowels and marks, and builds keys
 * from their options in a beam. An option's place in its list is its weight, so the order within
 * the tables decides the order of the keys.
 */
#include "tools/langbuild/reverse.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/src/base/utf.h"

namespace kiv::data {

namespace {

using kiv::core::decode_utf8;

constexpr char32_t kVirama = 0x09CD;
constexpr char32_t kNukta = 0x09BC;
constexpr char32_t kZwnj = 0x200C;
constexpr char32_t kYa = 0x09AF;     // য
constexpr char32_t kYYa = 0x09DF;    // য়
constexpr char32_t kBa = 0x09AC;     // ব
constexpr char32_t kMa = 0x09AE;     // ম
constexpr char32_t kAA = 0x09BE;     // া
constexpr char32_t kKhandaTa = 0x09CE;  // ৎ

// The excluded values are gaps in the Unicode block that hold no letter. ৎ, ড়, ঢ় and য় lie
// outside the main run and are added one by one.
bool is_consonant(char32_t c) {
  return (c >= 0x0995 && c <= 0x09B9 && c != 0x09A9 && c != 0x09B1 && (c < 0x09B3 || c > 0x09B5)) ||
         c == 0x09CE || c == 0x09DC || c == 0x09DD || c == 0x09DF;
}
bool is_vowel(char32_t c) {
  return (c >= 0x0985 && c <= 0x0994 && c != 0x098D && c != 0x098E && c != 0x0991 && c != 0x0992) ||
         c == 0x09E0 || c == 0x09E1;
}
bool is_sign(char32_t c) {
  return (c >= 0x09BE && c <= 0x09C4) || c == 0x09C7 || c == 0x09C8 || c == 0x09CB || c == 0x09CC ||
         c == 0x09E2 || c == 0x09E3;
}
bool is_modifier(char32_t c) { return c >= 0x0981 && c <= 0x0983; }

// Spellings of one letter or sign, the usual one first.
using Options = std::vector<std::string>;

// Each letter that is_consonant accepts needs a case here. An empty list would leave the beam
// without any partial key, and the word without a spelling; the same holds for the vowel and sign
// tables.
Options consonant_options(char32_t c) {
  switch (c) {
    case 0x0995: return {"k"};
    case 0x0996: return {"kh"};
    case 0x0997: return {"g"};
    case 0x0998: return {"gh"};
    case 0x0999: return {"ng"};
    case 0x099A: return {"ch", "c"};
    case 0x099B: return {"ch", "chh"};
    case 0x099C: return {"j", "z"};
    case 0x099D: return {"jh"};
    case 0x099E: return {"n"};
    case 0x099F: return {"t"};
    case 0x09A0: return {"th", "t"};
    case 0x09A1: return {"d"};
    case 0x09A2: return {"dh"};
    case 0x09A3: return {"n"};
    case 0x09A4: return {"t"};
    case 0x09A5: return {"th"};
    case 0x09A6: return {"d"};
    case 0x09A7: return {"dh", "d"};
    case 0x09A8: return {"n"};
    case 0x09AA: return {"p"};
    case 0x09AB: return {"f", "ph"};
    case 0x09AC: return {"b"};
    case 0x09AD: return {"bh", "v"};
    case 0x09AE: return {"m"};
    case 0x09AF: return {"j", "z", "y"};
    case 0x09B0: return {"r"};
    case 0x09B2: return {"l"};
    case 0x09B6: return {"sh", "s"};
    case 0x09B7: return {"sh", "s"};
    case 0x09B8: return {"s", "sh"};
    case 0x09B9: return {"h"};
    case 0x09CE: return {"t"};
    case 0x09DC: return {"r"};
    case 0x09DD: return {"rh", "r"};
    case 0x09DF: return {"y"};
    default: return {};
  }
}

Options vowel_options(char32_t c) {
  switch (c) {
    case 0x0985: return {"o", "a"};
    case 0x0986: return {"a", "aa"};
    case 0x0987: return {"i"};
    case 0x0988: return {"i", "ee"};
    case 0x0989: return {"u"};
    case 0x098A: return {"u", "oo"};
    case 0x098B: return {"ri"};
    case 0x098C: return {"li"};
    case 0x098F: return {"e"};
    case 0x0990: return {"oi", "ai"};
    case 0x0993: return {"o"};
    case 0x0994: return {"ou", "ow"};
    case 0x09E0: return {"ri"};
    case 0x09E1: return {"li"};
    default: return {};
  }
}

Options sign_options(char32_t c) {
  switch (c) {
    case 0x09BE: return {"a", "aa"};
    case 0x09BF: return {"i"};
    case 0x09C0: return {"i", "ee"};
    case 0x09C1: return {"u"};
    case 0x09C2: return {"u", "oo"};
    case 0x09C3: return {"ri"};
    case 0x09C4: return {"ri"};
    case 0x09C7: return {"e"};
    case 0x09C8: return {"oi", "ai"};
    case 0x09CB: return {"o"};
    case 0x09CC: return {"ou", "ow"};
    case 0x09E2: case 0x09E3: return {"li"};
    default: return {};
  }
}

// A candrabindu or visarga is most often left unwritten, so the empty text comes first: চাঁদ gives
// chad before chand.
Options modifier_options(char32_t c) {
  switch (c) {
    case 0x0981: return {"", "n"};
    case 0x0982: return {"ng"};
    case 0x0983: return {"", "h"};
    default: return {};
  }
}

// Conjuncts that are not typed as the sum of their letters.
const std::map<std::u32string, Options>& conjuncts() {
  // Matched against the whole cluster only; a longer cluster that merely contains one of these is
  // spelled by the general rules.
  static const std::map<std::u32string, Options> table = {
      {U"\u0995\u09CD\u09B7", {"kkh", "kh", "ksh"}},  // ক্ষ
      {U"\u099C\u09CD\u099E", {"gg", "gy"}},          // জ্ঞ
      {U"\u0999\u09CD\u0997", {"ng", "ngg"}},         // ঙ্গ
      {U"\u0999\u09CD\u0995", {"nk", "ngk"}},         // ঙ্ক
      {U"\u099E\u09CD\u099A", {"nch", "nc"}},         // ঞ্চ
      {U"\u099E\u09CD\u099B", {"nch", "nchh"}},       // ঞ্ছ
      {U"\u099E\u09CD\u099C", {"nj"}},                // ঞ্জ
      {U"\u09B9\u09CD\u09AE", {"hm", "mm"}},          // হ্ম
      {U"\u0995\u09CD\u09B8", {"ks", "x"}},           // ক্স
      {U"\u099A\u09CD\u099B", {"cch", "chh", "ch"}},   // চ্ছ
      {U"\u09B0\u09CD\u09AF", {"rj", "ry", "rz"}},     // র্য
  };
  return table;
}
// The same at the start of a word, where ক্ষ sounds as kh and জ্ঞ as gy.
const std::map<std::u32string, Options>& initial_conjuncts() {
  static const std::map<std::u32string, Options> table = {
      {U"\u0995\u09CD\u09B7", {"kh", "ksh"}},
      {U"\u099C\u09CD\u099E", {"gy", "gg"}},
  };
  return table;
}

// One written syllable piece with its spellings.
struct Unit {
  std::vector<Options> parts;  // one choice is made from each
};

// The special tables go first, the one for the start of a word before the general one. ক্ষ thus
// gives kh in ক্ষমা but kkh in শিক্ষা.
Options cluster_options(const std::u32string& cluster, bool initial) {
  if (initial) {
    if (auto it = initial_conjuncts().find(cluster); it != initial_conjuncts().end()) return it->second;
  }
  // Must precede the phala rule: র্য would otherwise be taken for a র with a য-phala and offered
  // as rr instead of rj.
  if (auto it = conjuncts().find(cluster); it != conjuncts().end()) return it->second;
  // Letter by letter; the phala forms of য, ব, ম are often not written, or
  // written by doubling the letter they follow, as বিশ্ব is bissho.
  const bool phala_only = cluster.size() == 3 && cluster[1] == kVirama &&
                          (cluster[2] == kYa || cluster[2] == kBa || cluster[2] == kMa);
  if (phala_only) {
    Options out;
    for (const std::string& o : consonant_options(cluster[0])) {
      // Doubles only the first roman letter, so sh becomes ssh and not shsh.
      const std::string twice = o.substr(0, 1) + o;
      // At the start of a word nothing doubles, and a ব-phala is silent.
      const Options forms = initial && cluster[2] == kBa ? Options{o, o + "w"}
                            : initial                    ? Options{o + (cluster[2] == kYa ? "y" : "m"), o}
                            : cluster[2] == kBa ? Options{o, twice, o + "w", o + "b"}
                            : cluster[2] == kYa ? Options{twice, o + "y", twice + "y", o}
                                                : Options{o + "m", twice, o};
      // All forms of the usual spelling come before those of the next one. For শ্ব the list is sh,
      // ssh, shw, shb, s, ss, sw, sb, so ssh weighs 1/2 and s 1/5.
      out.insert(out.end(), forms.begin(), forms.end());
    }
    return out;
  }
  std::vector<std::string> out = {""};
  for (std::size_t i = 0; i < cluster.size(); ++i) {
    const char32_t c = cluster[i];
    // These have no roman letter of their own, but they stay in the cluster because the phala test
    // looks back at the virama.
    if (c == kVirama || c == kZwnj || c == kNukta) continue;
    Options opts;
    const bool phala = i >= 2 && cluster[i - 1] == kVirama;
    if (phala && c == kYa) {
      opts = {"y", ""};
    } else if (phala && c == kBa) {
      opts = {"", "w", "b"};
    } else if (phala && c == kMa) {
      opts = {"m", ""};
    } else {
      opts = consonant_options(c);
    }
    std::vector<std::string> next;
    // Joins each beginning with each option of the next letter, the usual ones first, so ষ্ট্র
    // gives shtr and then str.
    for (const std::string& head : out) {
      for (const std::string& o : opts) next.push_back(head + o);
    }
    out = std::move(next);
  }
  return out;
}

// Splits a valid word into units and gives their spellings.
std::vector<Unit> units_of(const std::u32string& w) {
  std::vector<Unit> units;
  std::size_t i = 0;
  // Counts consonant clusters only. In a word that begins with a vowel the first cluster still
  // counts as first for the inherent vowel, though units is no longer empty and the rules for the
  // start of a word do not apply.
  std::size_t clusters = 0;
  while (i < w.size()) {
    const char32_t c = w[i];
    if (is_consonant(c)) {
      std::u32string cluster(1, c);
      ++i;
      while (i < w.size() && w[i] == kNukta) cluster += w[i++];
      while (i + 1 < w.size() && w[i] == kVirama && is_consonant(w[i + 1]) && cluster.back() != 0x09CE) {
        cluster += w[i];
        cluster += w[i + 1];
        i += 2;
        while (i < w.size() && w[i] == kNukta) cluster += w[i++];
      }
      Unit u;
      u.parts.push_back(cluster_options(cluster, units.empty()));
      // A virama left over here silences the letter, so it gets no inherent vowel.
      bool hasanta = false;
      while (i < w.size() && (w[i] == kVirama || w[i] == kZwnj)) {
        hasanta = true;
        ++i;
      }
      if (i < w.size() && is_sign(w[i])) {
        u.parts.push_back(sign_options(w[i]));
        ++i;
      } else if (!hasanta && cluster[0] != 0x09CE) {
        // The inherent vowel: mostly sounded after the first letter and
        // before a last bare consonant, mostly silent elsewhere.
        const bool first = clusters == 0;
        bool before_last = false;
        // Looks past a nukta or marks after the next consonant; if the word ends there, that
        // consonant is the last and bare. In কলম this puts an o after ল, and with the silent
        // ending of ম gives kolom.
        if (i < w.size() && is_consonant(w[i])) {
          std::size_t j = i + 1;
          while (j < w.size() && (w[j] == kNukta || is_modifier(w[j]))) ++j;
          before_last = j == w.size();
        }
        // A single mark after the last consonant does not stop it from being the last.
        const bool last = i == w.size() || (i + 1 == w.size() && is_modifier(w[i]));
        if (last) {
          // A word that ends in a conjunct sounds its last vowel: সত্য sotto.
          u.parts.push_back(cluster.size() > 1 ? Options{"o", ""} : Options{"", "o"});
        } else if (first || before_last) {
          u.parts.push_back({"o", "", "a"});
        } else {
          u.parts.push_back({"", "o", "a"});
        }
      }
      ++clusters;
      units.push_back(std::move(u));
    } else if (is_vowel(c)) {
      Unit u;
      // অ্যা and এ্যা are the English short a, as in app.
      if ((c == 0x0985 || c == 0x098F) && i + 2 < w.size() && w[i + 1] == kVirama && w[i + 2] == kYa) {
        i += 3;
        // The া belongs to the same sound and is taken along, so অ্যাপ starts with one a and gives
        // ap.
        if (i < w.size() && w[i] == kAA) ++i;
        u.parts.push_back({"a", "e"});
      } else {
        u.parts.push_back(vowel_options(c));
        ++i;
      }
      units.push_back(std::move(u));
    } else if (is_modifier(c)) {
      Options opts = modifier_options(c);
      // A visarga before a consonant doubles it in speech: দুঃখ dukkho.
      if (c == 0x0983 && i + 1 < w.size() && is_consonant(w[i + 1])) {
        // Placed second, so the undoubled form stays the usual one. For দুঃখ this gives dukh with
        // preference 1, dukkh with 1/2 and, with the last vowel sounded, dukkho with 1/4.
        opts.insert(opts.begin() + 1, consonant_options(w[i + 1]).front().substr(0, 1));
      }
      units.push_back(Unit{{opts}});
      ++i;
    } else if (is_sign(c)) {
      // In a valid word this happens only when the sign is the whole word; elsewhere the consonant
      // branch has already taken it.
      units.push_back(Unit{{sign_options(c)}});  // a sign written alone
      ++i;
    } else {
      ++i;  // U+200C between letters
    }
  }
  // A word-final য় after a vowel is often typed as i: হয় as hoi.
  if (w.size() >= 2 && w.back() == kYYa && w[w.size() - 2] != kVirama) {
    Unit& last = units.back();
    // Recognises a last unit that is a bare য় by its two parts, the second being the silent-first
    // choice of a final vowel. The final o is then dropped, so হয় gives hoy and hoi but not hoyo.
    if (last.parts.size() == 2 && last.parts[1].size() == 2 && last.parts[1][0].empty()) {
      last.parts[0] = {"y", "i"};
      last.parts[1] = {""};
    }
  }
  return units;
}

}  // namespace

// Returns the fault that comes first in the word, or an empty view for a well-formed one. The
// views refer to string literals and stay valid for good.
std::string_view word_fault(std::string_view word) {
  std::u32string w;
  for (std::size_t pos = 0; pos < word.size();) w += decode_utf8(word, pos);
  if (w.empty()) return "empty";
  // A vowel sign by itself is accepted as a word, though it could not begin a longer one.
  if (w.size() == 1 && is_sign(w[0])) return {};
  if (!is_consonant(w[0]) && !is_vowel(w[0])) return "begins with no letter";
  for (std::size_t i = 0; i < w.size(); ++i) {
    const char32_t c = w[i];
    const char32_t prev = i > 0 ? w[i - 1] : 0;
    // ৎ ends a syllable: it takes no vowel sign, virama or nukta.
    const bool after_letter = (is_consonant(prev) && prev != kKhandaTa) || prev == kNukta;
    if (is_consonant(c) || is_vowel(c)) continue;
    if (is_sign(c)) {
      if (!after_letter) return "a vowel sign after no consonant";
    } else if (c == kVirama) {
      std::size_t next = i + 1;
      if (next < w.size() && w[next] == kZwnj) ++next;
      const bool joins = next < w.size() && is_consonant(w[next]);
      // অ্যা and এ্যা write the English short a with a virama after a vowel.
      const bool short_a = (prev == 0x0985 || prev == 0x098F) && next == i + 1 && joins && w[next] == kYa;
      if (!joins || !(after_letter || short_a)) return "a virama not between two consonants";
    } else if (c == kNukta) {
      // ড়, ঢ় and য় already contain their nukta, and a second nukta fails because the one before
      // it is no consonant.
      if (!is_consonant(prev) || prev == kKhandaTa || prev == 0x09DC || prev == 0x09DD || prev == kYYa) {
        return "a nukta after no consonant that takes one";
      }
    } else if (c == 0x0981 || c == 0x0982 || c == 0x0983) {
      // An anusvara or visarga may follow a candrabindu, but a candrabindu may not follow another
      // one.
      if (!(after_letter || is_vowel(prev) || is_sign(prev) || (c != 0x0981 && prev == 0x0981))) {
        return "a candrabindu, anusvara or visarga after no letter or vowel sign";
      }
    } else if (c == kZwnj) {
      // What follows needs no check, since the virama before it was accepted only with a consonant
      // after the non-joiner.
      if (prev != kVirama) return "a non-joiner not after a virama";
    } else {
      return "a character that is no Bangla letter or sign";
    }
  }
  return {};
}

// Returns at most limit different keys, best first, and none for an invalid word. For আমি the
// choices are a or aa, then m, then i, which gives ami with preference 1 and aami with 1/2.
std::vector<RomanSpelling> roman_spellings(std::string_view word, std::size_t limit, std::size_t max_length) {
  if (!is_valid_bangla_word(word) || limit == 0) return {};
  std::u32string w;
  for (std::size_t pos = 0; pos < word.size();) w += decode_utf8(word, pos);
  const std::vector<Unit> units = units_of(w);

  // A beam over the choices: the n-th option of a part counts 1/(n+1).
  struct Partial {
    std::string key;
    double preference;
  };
  // Also the upper bound on the keys returned, however large the limit.
  constexpr std::size_t kBeam = 24;
  std::vector<Partial> beam = {{"", 1.0}};
  for (const Unit& u : units) {
    for (const Options& opts : u.parts) {
      std::vector<Partial> next;
      for (const Partial& p : beam) {
        for (std::size_t n = 0; n < opts.size(); ++n) {
          next.push_back({p.key + opts[n], p.preference / double(n + 1)});
        }
      }
      // Stable, so partial keys of equal preference stay in the order of the tables and the result
      // is the same on each run.
      std::stable_sort(next.begin(), next.end(),
                       [](const Partial& a, const Partial& b) { return a.preference > b.preference; });
      // Later factors are the same for all partial keys, so one that is dropped here could not
      // have overtaken the 24 that are kept.
      if (next.size() > kBeam) next.resize(kBeam);
      beam = std::move(next);
    }
  }
  std::vector<RomanSpelling> out;
  std::set<std::string> seen;
  // The beam is sorted, so of two choices that spell the same key the one with the higher
  // preference is kept. Empty and overlong keys are passed over without using up the limit.
  for (const Partial& p : beam) {
    if (p.key.empty() || p.key.size() > max_length || !seen.insert(p.key).second) continue;
    out.push_back({p.key, p.preference});
    if (out.size() == limit) break;
  }
  return out;
}

}  // namespace kiv::data
