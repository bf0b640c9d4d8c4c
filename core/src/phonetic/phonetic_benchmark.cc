// Throughput of the phonetic conversion: one large roman text in one call,
// and the same text word by word, as composition runs it on every key.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/src/phonetic/phonetic_parser.h"

namespace kiv::core {
namespace {

// The sample ends in a space, so repeating it does not join the last word of one copy to the first
// word of the next.
constexpr std::string_view kSample =
    "ami banglay gan gai ami amar amike chirodin ei banglay khuje pai "
    "Ekushe February amar bhaiyer rokte rangano kri krri rri kx BANGLA "
    "shadhinota tumi rabindranather kobita oi`bhabe nirjon prantor. "
    "porikkhar fol prokash hobe 12 tarikh, Shokal 10ta theke... ";

// Appends whole samples, so the result can pass `bytes` by less than one sample; the reserve
// covers that excess.
std::string large_text(size_t bytes) {
  std::string text;
  text.reserve(bytes + kSample.size());
  while (text.size() < bytes) text += kSample;
  return text;
}

void BM_ParseLargeText(benchmark::State& state) {
  const PhoneticParser& parser = builtin_phonetic_parser();
  // Parser and text are ready before the timed loop, so neither the first-use build nor the
  // copying is measured.
  const std::string text = large_text(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parse_phonetic(parser, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeText)->Arg(1 << 20)->Arg(16 << 20);

void BM_ParseWordByWord(benchmark::State& state) {
  const PhoneticParser& parser = builtin_phonetic_parser();
  const std::string text = large_text(1 << 20);
  // The words are views into `text`, which must stay unchanged while they are used.
  std::vector<std::string_view> words;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find(' ', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) words.emplace_back(text.data() + begin, end - begin);
    begin = end + 1;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    for (std::string_view w : words) benchmark::DoNotOptimize(parse_phonetic(parser, w));
    // Counts the spaces as well, though they are not parsed here, so the rate can be set beside
    // that of the large-text run.
    bytes += text.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParseWordByWord);

void BM_BuildParser(benchmark::State& state) {
  for (auto _ : state) {
    // Calls parse_rule_file directly, because builtin_phonetic_parser builds its parser only once
    // per process.
    auto parser = parse_rule_file(phonetic_rules_document(), false);
    benchmark::DoNotOptimize(parser);
  }
}
BENCHMARK(BM_BuildParser);

}  // namespace
}  // namespace kiv::core

BENCHMARK_MAIN();
