// Types the held-out everyday corpus (real roman typing, punctuation and
// all), repeated to more than 10,000 words, key by key through the text
// service as the framework delivers keys: OnTestKeyDown, then OnKeyDown
// for the keys it eats, into a simulated document that grants every
// session, with the recording pop-ups and the built-in data. A second pass
// gives the same keys, with the same text before the caret, to a bare
// typing session on a second user folder, which times session_key alone.
// Prints p50, p99 and the worst per key of the whole path, of session_key
// and of the service's own part (the difference, key by key).
//
//   kiv_tsf_key_benchmark [FOLDER]   the user folders go below FOLDER
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/src/base/builtin.h"
#include "core/src/base/utf.h"
#include "core/src/platform/file_registry.h"
#include "core/src/suggest/engine_data.h"
#include "tsf/src/edit_session.h"
#include "tsf/src/linux/file_registration.h"
#include "tsf/src/module.h"
#include "tsf/src/refresh.h"
#include "tsf/src/sim/sim_keys.h"
#include "tsf/src/sim/sim_thread_manager.h"
#include "tsf/src/testing/recording_popups.h"
#include "tsf/src/text_service.h"
#include "tsf/src/typing_hooks.h"

namespace {

namespace fs = std::filesystem;
using namespace kiv;
using Clock = std::chrono::steady_clock;

constexpr size_t kMinWords = 10000;
constexpr size_t kPageUnits = 4000;

std::vector<double> sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

void print(const char* what, const std::vector<double>& micros) {
  const std::vector<double> v = sorted(micros);
  const auto at = [&v](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
  std::printf("%-24s n=%-7zu p50 %8.1f us   p99 %8.1f us   worst %9.1f us\n", what, v.size(),
              at(0.50), at(0.99), v.back());
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The roman column of the held-out corpus, one line of keys per sentence.
std::vector<std::string> corpus_lines() {
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator(KIV_HELDOUT_DIR)) {
    if (entry.path().extension() != ".tsv") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos && tab > 0) lines.push_back(line.substr(0, tab));
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The keys of a roman text: each character a key (space as Space); a
// character no US key types is left out.
std::vector<tsf::sim::SimKey> keys_of(const std::string& text) {
  std::vector<tsf::sim::SimKey> keys;
  for (char c : text) {
    const std::string token = c == ' ' ? "{Space}" : (c == '{' || c == '}') ? "" : std::string(1, c);
    if (token.empty()) continue;
    auto parsed = tsf::sim::parse_sim_keys(token);
    if (parsed.ok()) keys.insert(keys.end(), parsed->begin(), parsed->end());
  }
  return keys;
}

size_t word_count(const std::string& text) {
  size_t n = 0;
  bool in_word = false;
  for (char c : text) {
    const bool space = c == ' ' || c == '\t';
    if (!space && !in_word) ++n;
    in_word = !space;
  }
  return n;
}

class SnapshotKeyboard final : public tsf::KeyboardState {
 public:
  tsf::KeyboardSnapshot snapshot() override { return keys; }
  tsf::KeyboardSnapshot keys;
};

class NoInput final : public tsf::InputSender {
 public:
  uint32_t send(std::span<const tsf::KeyInput> inputs) override {
    return static_cast<uint32_t>(inputs.size());
  }
};

class Notepad final : public tsf::ProcessInfo {
 public:
  std::optional<std::string> executable_path() override { return "/usr/bin/notepad"; }
};

class OwnWindow final : public tsf::Desktop {
 public:
  tsf::WindowHandle foreground_window() override { return tsf::sim::SimDocument::kOwnWindow; }
};

// The warm-up runs at once, on the calling thread.
class InlineThreads final : public tsf::ThreadStarter {
 public:
  bool start(std::function<void()> body, size_t) override {
    body();
    return true;
  }
};

class NoFile final : public tsf::ModuleFile {
 public:
  tsf::HResult path(fs::path*) override { return tsf::kEFail; }
  void pin() override {}
};

class NoTimers final : public tsf::ThreadTimers {
 public:
  tsf::TimerId set_timer(std::chrono::milliseconds, tsf::TimerProc) override { return 0; }
  void kill_timer(tsf::TimerId) override {}
};

class NoLauncher final : public tsf::ProcessLauncher {
 public:
  bool start(const fs::path&, const std::vector<std::string>&) override { return false; }
};

std::shared_ptr<core::Context> context_in(const fs::path& folder) {
  core::ContextOptions options;
  options.folder = folder;
  return core::builtin_or_fault("engine documents",
                                core::Context::create(core::builtin_engine_data(), options));
}

tsf::Platform bench_platform(const fs::path& folder, SnapshotKeyboard*& keyboard) {
  tsf::Platform platform;
  platform.marshaler = std::make_unique<tsf::NoApartmentMarshaler>();
  platform.framework = std::make_unique<tsf::QueryFramework>();
  platform.classes = tsf::file_class_registry(std::nullopt);
  platform.profiles = tsf::file_keyboard_profiles(std::nullopt);
  auto owned_keyboard = std::make_unique<SnapshotKeyboard>();
  keyboard = owned_keyboard.get();
  platform.keyboard = std::move(owned_keyboard);
  platform.input = std::make_unique<NoInput>();
  platform.process = std::make_unique<Notepad>();
  platform.desktop = std::make_unique<OwnWindow>();
  platform.threads = std::make_unique<InlineThreads>();
  platform.file = std::make_unique<NoFile>();
  platform.hooks = std::make_unique<tsf::TypingHooks>();
  platform.popups = std::make_unique<tsf::testing::RecordingPopups>();
  platform.timers = std::make_unique<NoTimers>();
  platform.launcher = std::make_unique<NoLauncher>();
  platform.dictation = tsf::system_dictation_client();
  platform.registry = std::make_shared<core::FileRegistryMirror>(std::nullopt);
  platform.make_context = [folder] { return context_in(folder); };
  platform.clock = core::system_monotonic_clock();
  return platform;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path parent = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const fs::path folder = parent / ("kiv-tsf-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);

  std::vector<tsf::sim::SimKey> keys;
  size_t words = 0;
  const std::vector<std::string> lines = corpus_lines();
  if (lines.empty()) {
    std::fprintf(stderr, "no corpus in %s\n", KIV_HELDOUT_DIR);
    return 1;
  }
  while (words < kMinWords) {
    for (const std::string& line : lines) {
      for (tsf::sim::SimKey& key : keys_of(line + " ")) keys.push_back(std::move(key));
      words += word_count(line);
    }
  }

  // Pass 1: the whole path.
  SnapshotKeyboard* keyboard = nullptr;
  tsf::Module module(bench_platform(folder / "service", keyboard));
  auto service = tsf::ComRef<tsf::TextService>::adopt(tsf::TextService::create(module));
  auto manager =
      tsf::ComRef<tsf::sim::SimThreadManager>::adopt(tsf::sim::SimThreadManager::create());
  if (tsf::failed(service->ActivateEx(static_cast<tsf::ThreadManager*>(manager.get()), 1, 0))) {
    std::fprintf(stderr, "activation failed\n");
    return 1;
  }
  tsf::sim::SimDocument& document = *manager->document();
  std::vector<double> whole(keys.size());
  std::vector<bool> eaten(keys.size());
  std::vector<std::optional<std::string>> before(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const tsf::sim::SimKey& key = keys[i];
    if (!tsf::is_composing(*service->state()->read())) {
      // A new page now and then: the simulated document finds the caret's
      // line by counting, which a long text would make the cost of a key.
      if (document.units().size() > kPageUnits) {
        const std::u16string& all = document.units();
        document.set_text(core::utf16_to_utf8(std::u16string_view(all).substr(all.size() - 200)));
      }
      const std::u16string& units = document.units();
      const size_t end = document.selection_span().start;
      const size_t start = end - std::min<size_t>(end, tsf::kReadBeforeUnits);
      before[i] = core::utf16_to_utf8(std::u16string_view(units).substr(start, end - start));
    }
    keyboard->keys = key.keyboard;
    manager->set_keyboard(key.keyboard);
    bool took = false;
    const auto start = Clock::now();
    (void)manager->test_key_down(key.vk, &took);
    if (took) (void)manager->key_down(key.vk, &took);
    whole[i] = micros(Clock::now() - start);
    eaten[i] = took;
    if (!took) {
      const tsf::KeyCode code = tsf::key_from_virtual_key(key.vk, key.keyboard);
      std::string text;
      if (code == core::kKeySpace) {
        text = " ";
      } else if (!core::is_special_key(code)) {
        core::append_utf8(text, code);
      }
      document.type(text);
    }
  }
  (void)service->Deactivate();

  // Pass 2: the same keys given to a bare session; then, apart, the marked
  // text and the lists the pop-ups show after each key (the candidates,
  // else the next words), which the service asks of the engine too.
  core::Session session(context_in(folder / "session"));
  std::vector<double> engine(keys.size(), 0.0);
  std::vector<double> lists(keys.size(), 0.0);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!eaten[i]) continue;
    const tsf::sim::SimKey& key = keys[i];
    if (!session.composer().composing() && before[i]) session.composer().set_text_before(*before[i]);
    const tsf::KeyCode code = tsf::key_from_virtual_key(key.vk, key.keyboard);
    const tsf::Modifiers modifiers = tsf::modifier_state(key.keyboard);
    const auto start = Clock::now();
    (void)session.key(code, modifiers, "notepad", "Notepad");
    const auto keyed = Clock::now();
    engine[i] = micros(keyed - start);
    (void)session.composer().marked_text();
    const std::optional<core::Suggestions> list = session.window_candidates();
    if ((!list || list->candidates.empty()) && !session.composer().composing()) {
      (void)session.predictions(tsf::kMaxNextWords);
    }
    lists[i] = micros(Clock::now() - keyed);
  }
  (void)session.commit("notepad", "Notepad");
  session.flush();

  std::vector<double> difference(keys.size());
  std::vector<double> service_alone(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    difference[i] = whole[i] - engine[i];
    service_alone[i] = difference[i] - lists[i];
  }
  std::printf("typed %zu words in %zu keys (%zu eaten)\n", words, keys.size(),
              static_cast<size_t>(std::count(eaten.begin(), eaten.end(), true)));
  print("whole path", whole);
  print("session_key", engine);
  print("whole - session_key", difference);
  print("marked text and lists", lists);
  print("the service alone", service_alone);
  fs::remove_all(folder);
  return 0;
}
