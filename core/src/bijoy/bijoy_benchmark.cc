// Converts running Bangla text of growing size; the time per byte stays
// flat when every pass is linear.
#include <benchmark/benchmark.h>

#include "core/src/base/utf.h"
#include "core/src/bijoy/bijoy.h"
#include "core/src/testing/bijoy_reference.h"
#include "core/src/testing/random_bangla.h"

namespace {

std::string text_of_bytes(size_t bytes) {
  // Bangla letters take three bytes each in UTF-8.
  std::string text = kiv::core::utf32_to_utf8(kiv::core::testing::random_bangla_text(7, bytes / 3 + 16));
  while (text.size() > bytes) {
    size_t cut = text.size() - 1;
    while ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

void BM_UnicodeToBijoy(benchmark::State& state) {
  const std::string text = text_of_bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kiv::core::unicode_to_bijoy(std::string_view(text)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnicodeToBijoy)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The literal passes that rescan from the start after every change, for
// comparison: their time grows with the square of the text.
void BM_LiteralPasses(benchmark::State& state) {
  const std::u32string text =
      kiv::core::utf8_to_utf32(text_of_bytes(static_cast<size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(kiv::core::testing::reference_unicode_to_bijoy(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_LiteralPasses)->Arg(10 << 10)->Arg(100 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
