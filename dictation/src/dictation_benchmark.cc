// Speed of the dictation worker's life on the UI thread, against the fake
// worker program:
//   - spawn and release: 200 dictations, each started, waited for until it
//     records, then released (release blocks the UI thread);
//   - line to poll: how long an event line takes from the worker's write to
//     a poll that returns it, polling as fast as possible (the text service
//     polls every 100 ms, which adds up to that much).
//
//   kiv_dictation_benchmark [--cycles N] [--lines N]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dictation/src/worker.h"

namespace {

namespace fs = std::filesystem;
using namespace kiv::dictation;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long long monotonic_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void report(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  std::printf("%-22s n=%-5zu p50 %8.3f ms   p99 %8.3f ms   worst %8.3f ms\n", name, ms.size(), at(0.5),
              at(0.99), ms.back());
}

void use_script(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  ::setenv("FAKE_DICTATION_SCRIPT", file.c_str(), 1);
}

// Waits for an event of type E; false after 10 s.
template <class E>
bool wait_for(Worker& worker) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    for (const Event& e : worker.wait_events(std::chrono::milliseconds(100))) {
      if (std::holds_alternative<E>(e)) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int cycles = 200;
  int lines = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--cycles") cycles = std::atoi(argv[i + 1]);
    if (flag == "--lines") lines = std::atoi(argv[i + 1]);
  }
  const fs::path dir = fs::temp_directory_path() / ("kiv-dictation-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path worker_program = KIV_FAKE_DICTATION;
  std::unique_ptr<WorkerLauncher> launcher = make_system_launcher();

  use_script(dir / "record.txt", "emit {\"type\":\"recording\"}\nwait-stop\n");
  std::vector<double> spawn_ms, release_ms;
  for (int i = 0; i < cycles; ++i) {
    const auto start = Clock::now();
    auto worker = spawn_worker(*launcher, worker_program);
    spawn_ms.push_back(ms_since(start));
    if (!worker) {
      std::fprintf(stderr, "%s\n", worker.error().detail.c_str());
      return 1;
    }
    if (!wait_for<RecordingEvent>(**worker)) {
      std::fprintf(stderr, "the worker did not record\n");
      return 1;
    }
    const auto release_start = Clock::now();
    (*worker)->release();
    release_ms.push_back(ms_since(release_start));
  }

  std::string script;
  for (int i = 0; i < lines; ++i) script += "emit-clock\nsleep 1\n";
  script += "exit 0\n";
  use_script(dir / "lines.txt", script);
  std::vector<double> latency_ms;
  auto worker = spawn_worker(*launcher, worker_program);
  if (!worker) return 1;
  while (!(*worker)->reader_finished()) {
    for (const Event& e : (*worker)->poll_events()) {
      const long long now = monotonic_ns();
      if (const auto* status = std::get_if<StatusEvent>(&e)) {
        latency_ms.push_back(static_cast<double>(now - std::atoll(status->message.c_str())) / 1e6);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  (*worker)->release();
  fs::remove_all(dir);

  report("spawn", spawn_ms);
  report("release", release_ms);
  report("line to poll", latency_ms);
  return 0;
}
