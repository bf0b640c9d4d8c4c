/*
 * Applies one typed text to a Bangla composition made of a buffer of code points and a kar that
 * may be held back. compose_fixed chooses a rule from the text and the end of the buffer, passing
 * vowel signs to compose_kar and, with old_reph, the reph to place_reph. With old_kar_order a kar
 * typed before its consonant waits in pending_kar, outside the buffer, until a text completes the
 * cluster.
 */
#include "core/src/layouts/compose_fixed.h"

#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {

namespace {

constexpr char32_t kChandrabindu = 0x0981;
constexpr char32_t kRa = 0x09B0;
constexpr char32_t kYa = 0x09AF;
constexpr char32_t kAaKar = 0x09BE;
constexpr char32_t kEKar = 0x09C7;
constexpr char32_t kOKar = 0x09CB;
constexpr char32_t kAuKar = 0x09CC;
constexpr char32_t kAuLength = 0x09D7;
constexpr char32_t kAu = 0x0994;

bool is_consonant(char32_t c) {
  return (c >= 0x0995 && c <= 0x09B9) || c == 0x09CE || c == 0x09DC || c == 0x09DD || c == 0x09DF;
}
// The signs i, e and ai, drawn to the left of their consonant, which old_kar_order lets the user
// type first.
bool is_pre_base_kar(char32_t c) { return c == 0x09BF || c == 0x09C7 || c == 0x09C8; }
bool is_vowel(char32_t c) {
  return (c >= 0x0985 && c <= 0x098C) || c == 0x098F || c == 0x0990 || c == 0x0993 ||
         c == 0x0994 || c == 0x09E0 || c == 0x09E1;
}
bool is_vowel_punctuation(char32_t c) {
  const bool punct = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                     (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
  return punct && c != '&' && c != '\'';
}

// The independent vowel of a vowel sign; none for ৄ.
std::optional<char32_t> independent_form(char32_t kar) {
  switch (kar) {
    case 0x09BE: return 0x0986;
    case 0x09BF: return 0x0987;
    case 0x09C0: return 0x0988;
    case 0x09C1: return 0x0989;
    case 0x09C2: return 0x098A;
    case 0x09C3: return 0x098B;
    case 0x09C7: return 0x098F;
    case 0x09C8: return 0x0990;
    case 0x09CB: return 0x0993;
    case 0x09CC: return 0x0994;
    default: return std::nullopt;
  }
}

// The buffer and held kar of one call, with the small edits the rules use.
struct Edit {
  std::u32string& b;
  std::optional<char32_t>& p;

  char32_t last() const { return b.empty() ? 0 : b.back(); }
  void drop_last() { b.pop_back(); }
  void append(char32_t c) { b.push_back(c); }
  void append(std::u32string_view t) { b.append(t); }
  void append_independent(char32_t kar) {
    if (auto v = independent_form(kar)) b.push_back(*v);
  }
  // Writes the text; a held kar follows it unless the text ends in a
  // hasanta (the cluster goes on).
  void pending_rule(std::u32string_view t) {
    // The text must not be empty, since its last character is read. With i-kar held, ক্ leaves it
    // held and ষ then gives ক্ষি.
    append(t);
    if (p && t.back() != kHasanta) {
      append(*p);
      p.reset();
    }
  }
};

// Inserts the reph before the last cluster. With ধ and ম in the buffer, the walk back takes ম and
// stops at ধ, as no hasanta joins them, so the result is ধর্ম. When the buffer does not end in a
// cluster, the reph is appended.
void place_reph(std::u32string& b) {
  static constexpr char32_t kReph[] = {kRa, kHasanta};
  const std::u32string_view reph(kReph, 2);
  if (b.empty()) {
    b.append(reph);
    return;
  }
  size_t e_at = b.size() - 1;
  if (b[e_at] == kChandrabindu) {
    if (e_at == 0) {
      b.append(reph);
      return;
    }
    --e_at;
  }
  const char32_t e = b[e_at];
  const bool f_consonant = e_at > 0 && is_consonant(b[e_at - 1]);
  if (!is_consonant(e) && !((is_vowel_sign(e) || is_vowel(e)) && f_consonant)) {
    b.append(reph);
    return;
  }

  const size_t n = b.size();
  size_t start = n;
  bool consonant_taken = false, kar_taken = false, final_chandrabindu = false;
  char32_t last_taken = 0;
  while (start > 0) {
    const size_t j = start - 1;
    const char32_t c = b[j];
    bool take = false;
    if (c == kChandrabindu) {
      take = j == n - 1;
      final_chandrabindu = take;
    } else if (is_vowel_sign(c) || is_vowel(c)) {
      // One vowel belongs to the cluster, at the very end or just before a final chandrabindu.
      take = !kar_taken && (j == n - 1 || (j == n - 2 && final_chandrabindu));
      kar_taken = kar_taken || take;
    } else if (is_consonant(c)) {
      // An earlier consonant joins only through a hasanta, so ক্ষ is taken whole.
      take = !consonant_taken || last_taken == kHasanta;
      consonant_taken = true;
    } else {
      take = c == kHasanta;
    }
    if (!take) break;
    last_taken = c;
    start = j;
  }
  b.insert(start, reph);
}

void compose_kar(Edit& s, char32_t c, const FixedOptions& o) {
  if (o.old_kar_order) {
    const char32_t l = s.last();
    // The held kar moves in front of the hasanta. With ক্ in the buffer, i-kar held and aa-kar
    // typed, the buffer becomes ক, i-kar, hasanta, and the code below then replaces that hasanta
    // with আ.
    if (l == kHasanta && s.p) {
      s.drop_last();
      s.append(*s.p);
      s.append(kHasanta);
      s.p.reset();
    } else if (l == kHasanta) {
      // handled below like any kar after a hasanta
    } else if (is_pre_base_kar(c)) {
      // Nothing is written yet; pending_rule later puts the kar after its consonant.
      s.p = c;
      return;
    } else if (l == kEKar && (c == kAaKar || c == kAuKar)) {
      s.drop_last();
      s.append(c == kAaKar ? kOKar : kAuKar);
      return;
    } else if (s.p) {
      // With vowel_forming, an empty buffer, i-kar held and aa-kar typed, this writes ই and the
      // new kar follows as আ.
      if (o.vowel_forming && vowel_position(s.b)) s.append_independent(*s.p);
      s.p.reset();
    }
  }
  const char32_t l = s.last();
  if (o.vowel_forming && vowel_position(s.b)) {
    s.append_independent(c);
  } else if (l == kHasanta) {
    // ৄ has no vowel form: then nothing changes and the hasanta stays.
    if (independent_form(c)) {
      s.drop_last();
      s.append_independent(c);
    }
  } else if (o.chandra_fix && l == kChandrabindu) {
    // Keeps the chandrabindu last: ক, chandrabindu and then aa-kar give কাঁ.
    s.drop_last();
    s.append(c);
    s.append(kChandrabindu);
  } else {
    if (o.traditional_kar && is_consonant(l) && (c == 0x09C1 || c == 0x09C2 || c == 0x09C3)) {
      // The non-joiner keeps the sign from forming a ligature with its consonant.
      s.append(kZwnj);
    }
    s.append(c);
  }
}

}  // namespace

FixedOptions fixed_options(const Settings& settings) {
  return FixedOptions{settings.fixed_vowel_forming, settings.fixed_old_reph,
                      settings.fixed_chandra_fix, settings.fixed_old_kar_order,
                      settings.fixed_traditional_kar};
}

std::string FixedComposition::marked_text() const { return utf32_to_utf8(fixed_buffer); }

void FixedComposition::backspace() {
  // A held kar is dropped first, and the buffer then stays as it is.
  if (pending_kar) pending_kar.reset();
  else if (!fixed_buffer.empty()) fixed_buffer.pop_back();
}

std::string FixedComposition::take_commit() {
  // Read before clear() empties the buffer; a held kar is not part of the text.
  std::string text = marked_text();
  clear();
  return text;
}

void FixedComposition::clear() {
  fixed_buffer.clear();
  pending_kar.reset();
}

bool vowel_position(std::u32string_view b) {
  if (b.empty()) return true;
  const char32_t l = b.back();
  return is_vowel_sign(l) || is_vowel(l) || is_vowel_punctuation(l);
}

void compose_fixed(FixedComposition& state, std::string_view text, const FixedOptions& o) {
  if (text.empty()) return;
  const std::u32string t = utf8_to_utf32(text);
  Edit s{state.fixed_buffer, state.pending_kar};
  const char32_t c = t.front();
  std::u32string& b = s.b;

  // The whole-text rules come first, since the tests on the first character would otherwise catch
  // these texts.
  if (t == std::u32string{kHasanta, kYa}) {
    // A joiner after র keeps it from turning into a reph over য. When র itself follows a hasanta
    // it is already the tail of a cluster, and no joiner is added.
    if (s.last() == kRa && (b.size() == 1 || b[b.size() - 2] != kHasanta)) s.append(kZwj);
    const char32_t l = s.last();
    if (o.old_kar_order && is_pre_base_kar(l)) {
      s.drop_last();
      s.append(t);
      s.append(l);
    } else {
      s.append(t);
    }
  } else if (o.old_reph && t == std::u32string{kRa, kHasanta}) {
    place_reph(b);
  } else if (is_vowel_sign(c)) {
    compose_kar(s, c, o);
  } else if (c == kHasanta) {
    const char32_t l = s.last();
    if (l == kHasanta) {
      // The second hasanta is not stored; the non-joiner keeps the first one visible.
      s.append(kZwnj);
    } else if (!o.old_kar_order) {
      s.append(t);
    } else if (is_pre_base_kar(l)) {
      s.drop_last();
      if (t.size() == 1) {
        // The kar goes back on hold because the cluster continues: কি and a hasanta leave ক্ with
        // i-kar held, and ষ then completes ক্ষি.
        s.p = l;
        s.append(kHasanta);
      } else {
        // A longer text is slipped in before the kar at once, so কি and a hasanta with র give
        // ক্রি.
        s.append(t);
        s.append(l);
      }
    } else {
      s.pending_rule(t);
    }
  } else {
    const char32_t l = s.last();
    if (l == kHasanta && c == kAuLength) {
      s.drop_last();
      s.append(kAu);
    } else if (!o.old_kar_order) {
      s.append(t);
    } else if (l == kEKar && c == kAuLength) {
      s.drop_last();
      s.append(kAuKar);
    } else {
      s.pending_rule(t);
    }
  }
}

}  // namespace kiv::core
