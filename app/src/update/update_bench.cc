// Speed of the update check and download against the fake site over https,
// run by hand:
//
//   kiv_update_bench [--checks N] [--downloads N]
//
// The automatic check is timed from the call to its answer with the update
// already staged (one manifest request over a new TLS connection and a read
// of ready.json). The manual check downloads and verifies a 50 MiB installer
// into a fresh updates folder each time; beside it, in the same run, curl
// fetches the same file and sha256sum hashes it, and the two medians are
// compared.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/src/online/curl_web_client.h"
#include "app/src/online/flock_named_locks.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/update/updater.h"

namespace {

namespace fs = std::filesystem;
using namespace kiv::app;
using Steady = std::chrono::steady_clock;

double ms_since(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double at(std::vector<double> ms, double q) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
}

// Runs a shell command line to its end; whether it exited 0.
bool run(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t option(int argc, char** argv, const char* name, size_t fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return static_cast<size_t>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t checks = std::max<size_t>(1, option(argc, argv, "--checks", 200));
  const size_t downloads = std::max<size_t>(1, option(argc, argv, "--downloads", 5));

  char pattern[] = "/tmp/kiv-update-bench-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  std::unique_ptr<kiv::app::testing::FakeSite> site = kiv::app::testing::FakeSite::start(dir);
  if (!site) {
    std::fprintf(stderr, "the fake site did not start\n");
    return 1;
  }
  const fs::path cert = dir / "fake-site-cert.pem";
  CurlWebClient web(std::string(builtin_trust_pem()) + site->certificate_pem(), std::chrono::seconds(30));
  const kiv::core::SystemMonotonicClock clock;
  LockFolders lock_folders{dir / "locks", dir / "global-locks"};
  FlockNamedLocks locks(lock_folders, dir / "data", clock);
  const Timeouts timeouts;
  std::string base = site->https_base() + "/update/big";
  auto env = [&base](std::string_view name) -> std::optional<std::string> {
    if (name == "KIV_SITE") return base;
    return std::nullopt;
  };

  // The manual check against curl and sha256sum.
  const std::string address = site->https_base() + "/files/big/Kiv-Keyboard-Setup-0.2.0.exe";
  const fs::path copy = dir / "curl-copy.exe";
  std::vector<double> ours;
  std::vector<double> theirs;
  for (size_t i = 0; i < downloads; ++i) {
    const fs::path folder = dir / ("updates-" + std::to_string(i));
    Updater updater(web, locks, timeouts, env, folder);
    const Steady::time_point start = Steady::now();
    const CheckResult found = updater.check_and_download_update();
    ours.push_back(ms_since(start));
    if (!found.ok() || !*found) {
      std::fprintf(stderr, "the manual check failed: %s\n", found.ok() ? "nothing newer" : found.error().detail.c_str());
      return 1;
    }
    fs::remove_all(folder);

    const Steady::time_point yardstick = Steady::now();
    if (!run("curl -sS --noproxy '*' --cacert '" + cert.string() + "' -o '" + copy.string() + "' '" + address +
             "' && sha256sum '" + copy.string() + "' > /dev/null")) {
      std::fprintf(stderr, "curl or sha256sum failed\n");
      return 1;
    }
    theirs.push_back(ms_since(yardstick));
    fs::remove(copy);
  }
  const double ratio = at(ours, 0.5) / at(theirs, 0.5);
  std::printf("manual check, 50 MiB download and verify   n=%-4zu median %8.1f ms\n", downloads, at(ours, 0.5));
  std::printf("curl -o and sha256sum of the same file      n=%-4zu median %8.1f ms\n", downloads, at(theirs, 0.5));
  std::printf("ratio %.3f (limit 1.2: %s)\n", ratio, ratio <= 1.2 ? "ok" : "OVER");

  // The automatic check with the update staged.
  base = site->https_base() + "/update/good";
  const fs::path folder = dir / "staged";
  Updater updater(web, locks, timeouts, env, folder);
  if (!updater.check_and_download_update().ok()) {
    std::fprintf(stderr, "staging the small installer failed\n");
    return 1;
  }
  std::vector<double> rounds;
  for (size_t i = 0; i < checks; ++i) {
    const Steady::time_point start = Steady::now();
    const StatusResult status = updater.check_update_task(false, nullptr);
    rounds.push_back(ms_since(start));
    if (!status.ok() || !*status || !(*status)->ready) {
      std::fprintf(stderr, "the automatic check did not answer ready\n");
      return 1;
    }
  }
  const double p99 = at(rounds, 0.99);
  std::printf("automatic check round trip (staged)         n=%-4zu p50 %6.2f ms  p99 %6.2f ms  (limit 30 ms: %s)\n",
              checks, at(rounds, 0.5), p99, p99 < 30 ? "ok" : "OVER");

  site.reset();
  fs::remove_all(dir);
  return 0;
}
