// The figures the candidate window's benchmarks print: a body timed over
// runs, each after an untimed set-up, as median, 99th percentile and worst.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace kiv::candidate {

struct Figures {
  double median, p99, worst;
};

inline Figures measure(int runs, const std::function<void()>& before, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    before();
    const auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (ms.empty()) return {0, 0, 0};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

}  // namespace kiv::candidate
