// Types a roman text of more than 10,000 words key by key through a typing
// session with the built-in data, as the text service would: for each key
// the session's handling, the marked text and, when the roman buffer
// changed, the candidates; each word ends with Space, which commits it
// (the folder's writer thread then saves stats.json, selections.json and
// learned.json). Prints p50, p99 and the worst time per key and per commit,
// and how long the flush at the end waited for the writer; then one word of
// 10,000 letters, key by key; then how long a reload takes to refuse a
// hostile settings.json (100 MB, or nested deeper than any record).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/src/base/builtin.h"
#include "core/src/session/session.h"

namespace {

using Clock = std::chrono::steady_clock;

// Everyday words in the roman spelling people type.
constexpr const char* kWords[] = {
    "ami",    "tumi",   "se",      "amra",   "tomra",  "tara",    "bangla",  "bhalo",
    "ache",   "kore",   "kori",    "korbo",  "jabo",   "jai",     "khai",    "bhat",
    "pani",   "bari",   "school",  "kaj",    "kal",    "aj",      "ekhon",   "pore",
    "age",    "khub",   "sundor",  "desh",   "manush", "kotha",   "boli",    "shuni",
    "gan",    "gai",    "boi",     "pori",   "likhi",  "ei",      "oi",      "ki",
    "keno",   "kothay", "kokhon",  "kemon",  "achho",  "shob",    "kichu",   "onek",
    "choto",  "boro",   "notun",   "puran",  "din",    "rat",     "shokal",  "bikel",
    "ma",     "baba",   "bhai",    "bon",    "bondhu", "shohor",  "gram",    "nodi",
    "akash",  "megh",   "brishti", "rod",    "phul",   "gach",    "pakhi",   "chaa",
    "dudh",   "mach",   "mangsho", "dal",    "ruti",   "ajke",    "kalke",   "porshu",
    "tomar",  "amar",   "tar",     "amader", "tomader","bhalobasi","dhonnobad","shuvo",
};

struct Figures {
  std::vector<double> micros;
  void add(Clock::duration d) {
    micros.push_back(std::chrono::duration<double, std::micro>(d).count());
  }
  void print(const char* what) {
    std::sort(micros.begin(), micros.end());
    auto at = [this](double q) {
      return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
    };
    std::printf("%-8s n=%-7zu p50 %8.1f us   p99 %8.1f us   worst %8.1f us\n", what,
                micros.size(), at(0.50), at(0.99), micros.back());
  }
};

}  // namespace

// The user folder is made below the folder given as the only argument (the
// system's temporary folder without one), so the cost of the file system's
// syncs can be told apart from the engine's.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path parent = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const fs::path folder = parent / ("kiv-session-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);

  kiv::core::ContextOptions options;
  options.folder = folder / "Kiv";
  auto session = std::make_unique<kiv::core::Session>(kiv::core::builtin_or_fault(
      "engine documents", kiv::core::Context::create(kiv::core::builtin_engine_data(), options)));

  std::mt19937 random(42);
  std::uniform_int_distribution<size_t> pick(0, std::size(kWords) - 1);
  const size_t kWordCount = std::getenv("KIV_BENCH_WORDS") ? std::stoul(std::getenv("KIV_BENCH_WORDS")) : 12000;

  Figures keys;
  Figures commits;
  size_t bytes = 0;
  for (size_t w = 0; w < kWordCount; ++w) {
    for (const char* c = kWords[pick(random)]; *c != '\0'; ++c) {
      const auto start = Clock::now();
      session->key(static_cast<unsigned char>(*c), 0, "bench.exe", "Bench");
      bytes += session->composer().marked_text().size();
      if (auto set = session->candidates()) bytes += set->candidates.size();
      keys.add(Clock::now() - start);
    }
    const auto start = Clock::now();
    const kiv::core::KeyResult result =
        session->key(kiv::core::kKeySpace, 0, "bench.exe", "Bench");
    commits.add(Clock::now() - start);
    if (result.commit) bytes += result.commit->size();
  }
  // One word of 10,000 letters, as a held key makes it: each key must cost
  // no more than a key of an everyday word.
  Figures long_word;
  const std::string kHeld = "amarsonarbangla";
  for (size_t i = 0; i < 10000; ++i) {
    const auto start = Clock::now();
    session->key(static_cast<unsigned char>(kHeld[i % kHeld.size()]), 0, "bench.exe", "Bench");
    bytes += session->composer().marked_text().size();
    if (auto set = session->window_candidates()) bytes += set->candidates.size();
    long_word.add(Clock::now() - start);
  }
  session->commit("bench.exe", "Bench");
  const auto flush_start = Clock::now();
  session->flush();
  const double flush_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - flush_start).count();

  // Each file has a new stamp, so the reload reads it; each must be refused
  // (history, learning and picks off) in a few milliseconds.
  struct Hostile {
    const char* what;
    std::string text;
  };
  const Hostile kHostile[] = {
      {"100 MB of spaces", std::string(100u << 20, ' ')},
      {"100 MB of [", std::string(100u << 20, '[')},
      // Just within the size limit, so read and parsed.
      {"16 MB of [", std::string(16u << 20, '[')},
      {"16 MB of {\"a\":", [] {
         std::string text;
         while (text.size() + 5 <= (16u << 20)) text += "{\"a\":";
         return text;
       }()},
  };
  std::vector<std::pair<const char*, double>> refusals;
  for (const Hostile& file : kHostile) {
    std::ofstream(folder / "Kiv" / "settings.json", std::ios::binary) << file.text;
    const auto start = Clock::now();
    session->context().reload();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (session->context().settings().save_history) std::printf("NOT REFUSED: %s\n", file.what);
    refusals.emplace_back(file.what, ms);
  }
  session.reset();

  std::printf("typed %zu words (%zu bytes of output)\n", kWordCount, bytes);
  keys.print("per key");
  commits.print("commit");
  long_word.print("long key");
  std::printf("flush at the end waited %.1f ms\n", flush_ms);
  for (const auto& [what, ms] : refusals) {
    std::printf("settings.json of %-16s refused in %6.1f ms\n", what, ms);
  }
  fs::remove_all(folder);
  return 0;
}
