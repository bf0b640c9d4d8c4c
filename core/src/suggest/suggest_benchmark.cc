// Replays typing through Engine::suggestions with the built-in data: every
// word of a roman text, prefix by prefix as typed, then more words drawn from
// the language data's roman keys up to 10,000 words; each word is committed
// and learned as the composer would. Prints p50, p99 and the worst time per
// call, cold (the first request for a buffer) and warm (the same request
// again at once, as after a backspace and a retype), and the memory the
// engine holds after the words. Calls are timed in the thread's CPU time, so
// that other processes on the machine do not count.
//
// Usage: kiv_suggest_benchmark [ROMAN_TEXT [ROMAN_KEYS_TSV]]
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/src/suggest/engine.h"

namespace {

using kiv::core::Engine;

constexpr size_t kWords = 10000;

std::vector<std::string> text_words(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Roman keys in file order, which the data keeps from the most frequent word
// down; drawn with falling weight so that common words come back often.
std::vector<std::string> drawn_words(const std::string& path, size_t n) {
  std::ifstream in(path);
  std::vector<std::string> keys;
  std::unordered_set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string key = line.substr(0, line.find('\t'));
    if (seen.insert(key).second) keys.push_back(key);
  }
  std::vector<std::string> words;
  if (keys.empty()) return words;
  std::vector<double> weights;
  for (size_t i = 0; i < keys.size(); ++i) weights.push_back(1.0 / double(i + 10));
  std::mt19937 random(20240101);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  for (size_t i = 0; i < n; ++i) words.push_back(keys[pick(random)]);
  return words;
}

double thread_micros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

size_t heap_bytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Timings {
  std::vector<double> micros;
  void print(const char* name) {
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, size_t(q * double(micros.size())))]; };
    std::printf("%-5s %8zu calls   p50 %8.1f us   p99 %8.1f us   worst %8.1f us\n", name, micros.size(),
                at(0.50), at(0.99), micros.back());
  }
};

// One pass over the words.
void replay(Engine& engine, const std::vector<std::string>& words, Timings& cold, Timings& warm) {
  kiv::core::SuggestOptions options;
  std::vector<std::string> context = {"<s>"};
  std::unordered_set<std::string> asked;
  for (const std::string& word : words) {
    std::string top;
    for (size_t n = 1; n <= word.size(); ++n) {
      const std::string prefix = word.substr(0, n);
      double start = thread_micros();
      kiv::core::Suggestions s = engine.suggestions(prefix, options, context);
      double end = thread_micros();
      if (asked.insert(prefix).second) cold.micros.push_back(end - start);
      start = thread_micros();
      s = engine.suggestions(prefix, options, context);
      end = thread_micros();
      warm.micros.push_back(end - start);
      top = s.candidates.at(s.selected_index);
    }
    engine.commit(top, word);
    engine.learn_text(context, top);
    const char last = word.back();
    if (last == '.' || last == '?' || last == '!') {
      context = {"<s>"};
    } else {
      if (context.size() == 2 || (context.size() == 1 && context[0] == "<s>")) context.erase(context.begin());
      context.push_back(top);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = argc > 1 ? argv[1] : KIV_BENCH_TEXT;
  const std::string keys = argc > 2 ? argv[2] : KIV_BENCH_ROMAN_KEYS;
  std::vector<std::string> words = text_words(text);
  const std::vector<std::string> more = drawn_words(keys, words.size() < kWords ? kWords - words.size() : 0);
  words.insert(words.end(), more.begin(), more.end());
  if (words.empty()) {
    std::cerr << "No words to type: give a roman text file.\n";
    return 1;
  }

  const size_t before = heap_bytes();
  const auto made = std::chrono::steady_clock::now();
  std::shared_ptr<Engine> engine = kiv::core::builtin_engine();
  const double build_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - made).count();
  const size_t at_start = heap_bytes();

  Timings cold;
  Timings warm;
  replay(*engine, words, cold, warm);
  const size_t after = heap_bytes();

  std::printf("%zu words; engine built in %.1f ms\n", words.size(), build_ms);
  cold.print("cold");
  warm.print("warm");
  std::printf("engine memory: %.1f MiB when built, %.1f MiB after %zu words\n",
              double(at_start - before) / 1048576.0, double(after - before) / 1048576.0, words.size());
  return 0;
}
