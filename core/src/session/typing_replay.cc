// Types the held-out sentences of the everyday corpus key by key through a
// typing session on a fresh user folder, as a person would who never looks
// at the candidates: each roman word followed by Space, so the selected
// candidate is committed every time. Prints how many of the sentences'
// Bangla words the committed text holds and the keystrokes per word.
//
// Words are compared as texts, not by position: a loanword and its case
// ending typed apart ("school e") commit two words where the sentence has
// one, so each sentence's committed words are matched to its words in
// order (the longest common subsequence) and a word counts as right when it
// is matched.
//
// Usage: kiv_typing_replay [--misses] [HELDOUT_FOLDER]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/builtin.h"
#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"
#include "core/src/session/session.h"
#include "core/src/testing/fake_document.h"
#include "core/src/text/bangla_text.h"
#include "core/src/text/lines.h"

namespace {

namespace fs = std::filesystem;
using kiv::core::KeyCode;

constexpr std::string_view kApp = "replay";

struct Sentence {
  std::string roman;
  std::string bangla;
};

// Every "roman<TAB>Bangla" line of the folder's .tsv files, files in name
// order.
std::vector<Sentence> read_sentences(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".tsv") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Sentence> out;
  for (const fs::path& file : files) {
    const auto text = kiv::core::read_text_file(file);
    if (!text.ok()) {
      std::fprintf(stderr, "%s\n", kiv::core::describe_file_error(text.error()).c_str());
      continue;
    }
    kiv::core::for_each_line(*text, [&](std::string_view line) {
      const size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string_view::npos) return;
      out.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    });
  }
  return out;
}

// Which words of `want` the longest common subsequence with `got` matches.
std::vector<bool> matched_words(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  const size_t n = want.size(), m = got.size();
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      lcs[i][j] = want[i] == got[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  std::vector<bool> matched(n, false);
  for (size_t i = 0, j = 0; i < n && j < m;) {
    if (want[i] == got[j]) {
      matched[i++] = true;
      ++j;
    } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return matched;
}

// What Space committed for one roman word, and the candidates it chose from.
struct Commit {
  std::string roman, text;
  std::vector<std::string> candidates;
};

// Types one sentence into a new document and returns the committed text;
// counts the keys and notes each word's commit.
std::string type_sentence(kiv::core::Session& session, std::string_view roman, size_t& keys,
                          std::vector<Commit>& commits) {
  kiv::core::testing::FakeDocument document;
  session.composer().clear_context();
  auto press = [&](KeyCode code) {
    session.composer().set_text_before(document.text());
    const kiv::core::KeyPress key{code, 0};
    document.apply(key, session.key(code, 0, kApp, kApp));
    document.set_marked(session.composer().marked_text());
    ++keys;
  };
  size_t at = 0;
  while (at < roman.size()) {
    const size_t space = std::min(roman.find(' ', at), roman.size());
    for (size_t pos = at; pos < space;) press(kiv::core::decode_utf8(roman, pos));
    Commit c{std::string(roman.substr(at, space - at)), {}, {}};
    if (auto set = session.candidates()) c.candidates = set->candidates;
    const size_t before = document.text().size();
    press(kiv::core::kKeySpace);
    c.text = document.text().substr(before);
    commits.push_back(std::move(c));
    at = space + 1;
  }
  if (auto rest = session.commit(kApp, kApp)) document.insert(*rest);
  return document.text();
}

}  // namespace

int main(int argc, char** argv) {
  bool misses = false;
  fs::path folder = KIV_HELDOUT_SENTENCES;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--misses") {
      misses = true;
    } else {
      folder = arg;
    }
  }
  const std::vector<Sentence> sentences = read_sentences(folder);
  if (sentences.empty()) {
    std::fprintf(stderr, "No held-out sentences in %s.\n", folder.string().c_str());
    return 1;
  }

  const fs::path user = fs::temp_directory_path() / ("kiv-typing-replay-" + std::to_string(::getpid()));
  fs::remove_all(user);
  size_t words = 0, right = 0, keys = 0;
  {
    kiv::core::ContextOptions options;
    options.folder = user / "Kiv";
    kiv::core::Session session(kiv::core::builtin_or_fault(
        "engine documents", kiv::core::Context::create(kiv::core::builtin_engine_data(), options)));
    for (const Sentence& s : sentences) {
      std::vector<Commit> commits;
      const std::string committed = type_sentence(session, s.roman, keys, commits);
      const std::vector<std::string> want = kiv::core::bangla_words(s.bangla);
      const std::vector<std::string> got = kiv::core::bangla_words(committed);
      const std::vector<bool> matched = matched_words(want, got);
      words += want.size();
      right += static_cast<size_t>(std::count(matched.begin(), matched.end(), true));
      if (misses && std::find(matched.begin(), matched.end(), false) != matched.end()) {
        std::printf("  %s\n    want %s\n    got  %s\n", s.roman.c_str(), s.bangla.c_str(), committed.c_str());
        // The words the sentence does not hold, with what they were chosen from.
        for (const Commit& c : commits) {
          const std::vector<std::string> typed = kiv::core::bangla_words(c.text);
          if (typed.size() == 1 && std::find(want.begin(), want.end(), typed[0]) != want.end()) continue;
          std::printf("      %s ->", c.roman.c_str());
          for (const std::string& candidate : c.candidates) std::printf(" %s", candidate.c_str());
          std::printf("\n");
        }
      }
    }
    session.flush();
  }
  std::error_code ignored;
  fs::remove_all(user, ignored);
  std::printf("%zu held-out sentences, %zu words: %.1f%% of words right, %.2f keystrokes per word\n",
              sentences.size(), words, 100.0 * double(right) / double(words), double(keys) / double(words));
  return 0;
}
