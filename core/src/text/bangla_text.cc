/*
 * Both word finders share one scanner: text is normalised first, then searched for runs of word
 * characters, and two callbacks decide what a word and a break mean. Splitting collects the words
 * into groups, while the next-word context keeps a sliding pair of the latest ones. The scanner
 * hands out views into the normalised string, so that string must outlive them and the results are
 * copies.
 */
#include "core/src/text/bangla_text.h"

#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"
#include "core/src/text/lines.h"

namespace kiv::core {

namespace {

constexpr std::string_view kZwnjUtf8 = "\u200C";

bool is_word_char(char32_t c) { return is_bangla_letter(c) || c == kZwnj || c == kZwj; }

// Reports the words of one normalised line to on_word, and a break to
// on_break before a word that follows a separator (whitespace separates
// nothing). A run made only of non-joiners still reports its break.
template <class OnBreak, class OnWord>
void scan_line(std::string_view line, OnBreak on_break, OnWord on_word) {
  constexpr size_t kNoRun = std::string_view::npos;
  bool separator_seen = false;
  size_t run = kNoRun;
  auto end_run = [&](size_t end) {
    std::string_view word = line.substr(run, end - run);
    while (word.starts_with(kZwnjUtf8)) word.remove_prefix(kZwnjUtf8.size());
    while (word.ends_with(kZwnjUtf8)) word.remove_suffix(kZwnjUtf8.size());
    if (!word.empty()) on_word(word);
    run = kNoRun;
  };
  for (size_t pos = 0; pos < line.size();) {
    const size_t start = pos;
    const char32_t c = decode_utf8(line, pos);
    if (is_word_char(c)) {
      if (run == kNoRun) {
        // Clearing the flag here gives one break per gap, however long: in "ক ১২ খ" the digits set
        // it and খ reports it.
        if (separator_seen) on_break();
        separator_seen = false;
        run = start;
      }
      continue;
    }
    if (run != kNoRun) end_run(start);
    if (!is_unicode_whitespace(c)) separator_seen = true;
  }
  if (run != kNoRun) end_run(line.size());
}

}  // namespace

std::string normalize_bangla_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const char32_t c = decode_utf8(text, pos);
    if (c == kZwj) continue;
    // Looking ahead moves only after; pos follows it when a pair is joined, so an unmatched second
    // part is read again as a possible first.
    size_t after = pos;
    const char32_t next = pos < text.size() ? decode_utf8(text, after) : 0;
    char32_t one = 0;
    if (next == 0x09BC) {
      one = c == 0x09A1 ? 0x09DC : c == 0x09A2 ? 0x09DD : c == 0x09AF ? 0x09DF : 0;
    } else if (c == 0x09C7) {
      one = next == 0x09BE ? 0x09CB : next == 0x09D7 ? 0x09CC : 0;
    }
    if (one != 0) {
      append_utf8(out, one);
      pos = after;
    } else {
      // Copying the source bytes instead of encoding c again is what keeps malformed input
      // unchanged.
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::vector<WordGroup> split_bangla_words(std::string_view text) {
  // There is always a last group to append to and only that one may be empty, so one check at the
  // end is enough.
  std::vector<WordGroup> groups(1);
  auto close_group = [&groups] {
    if (!groups.back().empty()) groups.emplace_back();
  };
  for_each_line(text, [&](std::string_view line) {
    // The temporary normalised line lives until scan_line returns, and emplace_back copies each
    // word out of it.
    scan_line(normalize_bangla_text(line), close_group,
              [&groups](std::string_view word) { groups.back().emplace_back(word); });
    close_group();
  });
  if (groups.back().empty()) groups.pop_back();
  return groups;
}

std::vector<std::string> bangla_words(std::string_view text) {
  std::vector<std::string> words;
  for (WordGroup& group : split_bangla_words(text)) {
    for (std::string& word : group) words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> next_word_context(std::string_view text) {
  const size_t line_feed = text.rfind('\n');
  const std::string part = normalize_bangla_text(
      line_feed == std::string_view::npos ? text : text.substr(line_feed + 1));
  std::string_view last_two[2];
  size_t count = 0;
  bool restart = false;
  scan_line(
      part, [&restart] { restart = true; },
      [&](std::string_view word) {
        // A break empties the pair only when another word arrives: "ক, খ গ" drops ক at খ and ends
        // with খ and গ.
        if (restart) count = 0;
        restart = false;
        if (count == 2) last_two[0] = last_two[1];
        last_two[count == 2 ? 1 : count] = word;
        if (count < 2) ++count;
      });
  // Leading whitespace cannot matter: only what is left and its end count.
  const std::string_view rest = trim(part);
  if (!rest.empty()) {
    // A letter at the end means the scan finished inside a word, so count is at least one here.
    if (is_bangla_letter(last_scalar(rest))) {
      return std::vector<std::string>(last_two, last_two + count);
    }
    return {std::string(kSentenceStart)};
  }
  if (!part.empty() && line_feed == std::string_view::npos) return {};
  return {std::string(kSentenceStart)};
}

}  // namespace kiv::core
