// fake-kiv-dictation: a stand-in for the worker program kiv-dictation, for
// tests (on Linux and, built as a Windows program, under wine) and for
// trying dictation on Linux.
//
//   fake-kiv-dictation record | catalog | download ID | import ID PATH
//
// With FAKE_DICTATION_SCRIPT naming a file, it runs that script whatever the
// arguments, one command a line ("#" starts a comment):
//   emit TEXT             TEXT and a line feed on standard output
//   emit-noeol TEXT       TEXT alone
//   emit-clock            a status event whose message is the steady
//                         clock in nanoseconds (for latency figures)
//   bytes HEX             raw bytes, such as "ff fe 0a"
//   sleep MS              pause
//   wait-stop [MS]        read standard input until a line "stop" (or its
//                         end), at most MS milliseconds when given
//   spawn-grandchild FILE start a process that sleeps for ever, holding
//                         standard output, and write its id to FILE (on
//                         Windows this program again, "--hold-output")
//   stderr TEXT           TEXT and a line feed on standard error
//   flood N               N bytes of "x" with no line feed
//   exit N                end with exit code N (the script's end: 0)
// Without a script: "catalog" prints a catalog of the models found in the
// dictation home's models folder, "record" plays a short dictation that
// waits for "stop", "download" and "import" report a status and succeed.
//
// With FAKE_DICTATION_LOG naming a file, each start appends one JSON line
// to it: {"argv":[...],"cwd":"...","home":"..." or null,"pid":N}.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/os.h"
#include "core/src/platform/user_folder.h"
#include "dictation/src/config_file.h"
#include "dictation/src/event.h"
#include "dictation/src/testing/fake_worker_streams.h"

#ifdef _WIN32
#include "core/src/base/win32/wide.h"
#endif

namespace {

namespace fs = std::filesystem;
namespace json = kiv::core::json;
using namespace kiv::dictation;

using kiv::dictation::testing::InputRead;
using kiv::dictation::testing::Stream;
using kiv::dictation::testing::write_stream;

void emit_line(std::string_view text) { write_stream(Stream::kOutput, std::string(text) + "\n"); }

void sleep_ms(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long now_ms() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

// Reads standard input until a line "stop", its end, or `limit_ms` (-1: none).
void wait_stop(long limit_ms) {
  std::string line;
  const long deadline = limit_ms < 0 ? 0 : now_ms() + limit_ms;
  for (;;) {
    long left = -1;
    if (limit_ms >= 0) {
      left = deadline - now_ms();
      if (left <= 0) return;
    }
    char c;
    if (kiv::dictation::testing::read_input_byte(c, left) != InputRead::kByte) return;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "stop") return;
    line.clear();
  }
}

void spawn_grandchild(const fs::path& pid_file) {
  if (const std::optional<long> pid = kiv::dictation::testing::start_output_holder()) {
    (void)kiv::core::replace_file(pid_file, std::to_string(*pid));
  }
}

std::string hex_bytes(std::string_view hex) {
  std::string out;
  int high = -1;
  for (const char c : hex) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      out += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  return out;
}

// Runs one script line; false at "exit" (with the code in `code`).
bool run_command(std::string_view line, int& code) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return true;
  const size_t space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
  const long number = rest.empty() ? -1 : std::strtol(std::string(rest).c_str(), nullptr, 10);
  if (word == "emit") {
    emit_line(rest);
  } else if (word == "emit-noeol") {
    write_stream(Stream::kOutput, rest);
  } else if (word == "emit-clock") {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    emit_line(write_event(StatusEvent{std::to_string(ns.count())}));
  } else if (word == "bytes") {
    write_stream(Stream::kOutput, hex_bytes(rest));
  } else if (word == "sleep") {
    sleep_ms(number);
  } else if (word == "wait-stop") {
    wait_stop(number);
  } else if (word == "spawn-grandchild") {
    spawn_grandchild(kiv::core::path_from_utf8(rest));
  } else if (word == "stderr") {
    write_stream(Stream::kErrors, std::string(rest) + "\n");
  } else if (word == "flood") {
    const std::string chunk(65536, 'x');
    for (long left = number; left > 0; left -= static_cast<long>(chunk.size())) {
      write_stream(Stream::kOutput, std::string_view(chunk).substr(0, static_cast<size_t>(std::min<long>(left, 65536))));
    }
  } else if (word == "exit") {
    code = static_cast<int>(number < 0 ? 0 : number);
    return false;
  } else {
    write_stream(Stream::kErrors, "fake-kiv-dictation: unknown command " + std::string(word) + "\n");
  }
  return true;
}

int run_script(const std::string& text) {
  int code = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (!run_command(std::string_view(text).substr(pos, end - pos), code)) return code;
    pos = end + 1;
  }
  return 0;
}

void record_start(const std::vector<std::string>& argv, const kiv::core::EnvLookup& env) {
  const std::optional<std::string> log = env("FAKE_DICTATION_LOG");
  if (!log) return;
  json::Writer w;
  w.begin_object();
  w.key("argv");
  w.begin_array();
  for (const std::string& a : argv) w.string(a);
  w.end_array();
  w.key("cwd");
  std::error_code ec;
  w.string(kiv::core::path_to_utf8(fs::current_path(ec)));
  w.key("home");
  if (std::optional<std::string> home = env(kHomeVariable)) w.string(*home);
  else w.null();
  w.key("pid");
  w.integer(kiv::core::os::process_id());
  w.end_object();
  std::ofstream out(kiv::core::path_from_utf8(*log), std::ios::binary | std::ios::app);
  out << w.text() << "\n";
}

struct ModelInfo {
  std::string_view id;
  std::string_view label;
  std::string_view guidance;
};
constexpr ModelInfo kCatalogModels[] = {
    {"small", "Small", "Quick on any computer; fair accuracy"},
    {"turbo", "Turbo", "Good accuracy at good speed"},
    {"large", "Large", "Best accuracy of the compact models; slow without a graphics card"},
    {"large-full", "Large (full quality)", "Full quality; needs a strong computer"},
    {"cleanup", "Grammar clean-up", "Experimental clean-up of the transcript"},
};

int print_catalog(const kiv::core::EnvLookup& env) {
  const kiv::core::Result<Config> loaded = load_config(env);
  const Config config = loaded ? *loaded : default_config();
  const fs::path models = models_folder(env);
  json::Writer w(json::Form::Pretty);
  w.begin_object();
  w.key("config");
  json::Codec<Config>::write(w, config);
  w.key("models");
  w.begin_array();
  for (const ModelInfo& m : kCatalogModels) {
    w.begin_object();
    w.key("id");
    w.string(m.id);
    w.key("label");
    w.string(m.label);
    w.key("guidance");
    w.string(m.guidance);
    w.end_object();
  }
  w.end_array();
  w.key("installed");
  w.begin_array();
  for (const ModelFile& m : kModelFiles) {
    if (path_exists(models / m.file)) w.string(m.model);
  }
  if (!config.cleanup_model.empty() && path_exists(config.cleanup_model)) w.string("cleanup");
  w.end_array();
  w.end_object();
  emit_line(w.text());
  return 0;
}

int play_dictation() {
  emit_line(write_event(StatusEvent{"Loading the speech model"}));
  emit_line(write_event(RecordingEvent{}));
  wait_stop(-1);
  emit_line(write_event(ProcessingEvent{}));
  emit_line(write_event(ResultEvent{"ami banglay gan gai", "আমি বাংলায় গান গাই", std::nullopt}));
  return 0;
}

int fake_main(const std::vector<std::string>& args) {
  kiv::dictation::testing::prepare_streams();
  if (args.size() > 1 && args[1] == kiv::dictation::testing::kHoldOutputArgument) {
    kiv::dictation::testing::hold_output();
  }
  const kiv::core::EnvLookup env = kiv::core::process_environment();
  record_start(args, env);
  if (std::optional<std::string> script = env("FAKE_DICTATION_SCRIPT")) {
    const kiv::core::Result<std::string> text = kiv::core::read_text_file(kiv::core::path_from_utf8(*script));
    if (!text) {
      write_stream(Stream::kErrors, "fake-kiv-dictation: cannot read the script " + *script + "\n");
      return 2;
    }
    return run_script(*text);
  }
  const std::string_view command = args.size() > 1 ? std::string_view(args[1]) : "";
  if (command == "catalog") return print_catalog(env);
  if (command == "record") return play_dictation();
  if ((command == "download" && args.size() == 3) || (command == "import" && args.size() == 4)) {
    emit_line(write_event(StatusEvent{std::string(command == "download" ? "Downloading " : "Importing ") + args[2]}));
    return 0;
  }
  write_stream(Stream::kErrors, "usage: fake-kiv-dictation record | catalog | download ID | import ID PATH\n");
  return 2;
}

}  // namespace

#ifdef _WIN32
// The wide entry point: the arguments as the command line gave them rather
// than in the ANSI code page.
int wmain(int argc, wchar_t** argv) { return fake_main(kiv::core::utf8_arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return fake_main(std::vector<std::string>(argv, argv + argc)); }
#endif
