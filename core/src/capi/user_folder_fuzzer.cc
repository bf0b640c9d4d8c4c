// libFuzzer target: whatever stands in the user folder in place of each user
// file (any bytes, a file past the size limit, a FIFO, a folder, a link to
// an endless device, a dangling link, a link loop), the engine starts on
// the folder, types and commits a few words, picks, learns, reports and
// saves without crashing or hanging, and loses no file: a special file or
// folder stays what it was, and the bytes of a file that does not parse
// are still in the folder (in place, or set aside beside it).
//
// The input: per user file a kind byte, then for a regular file a length
// byte and that many bytes; what is left is typed as roman letters.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/os.h"
#include "core/src/base/utf.h"
#include "core/src/capi/kiv.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUserFiles[] = {
    "settings.json", "user-dictionary.json", "english-words.json", "selections.json",
    "learned.json",  "stats.json",           "history.sqlite",     "spelling-words.json",
    "shared.json"};

enum class Kind { kAbsent, kBytes, kTooLarge, kFifo, kFolder, kEndless, kDangling, kLoop, kCount };

struct Placed {
  std::string name;
  Kind kind = Kind::kAbsent;
  std::string bytes;
};

// The bytes, read without following a link, or "" when it is no regular
// file.
std::string read_plain(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `bytes` lie in the folder under `name` or a set-aside sibling.
bool kept(const fs::path& folder, const std::string& name, const std::string& bytes) {
  if (read_plain(folder / name) == bytes) return true;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string other = entry.path().filename().string();
    if (other.rfind(name + ".bad-", 0) == 0 && read_plain(entry.path()) == bytes) return true;
  }
  return false;
}

void place(const fs::path& path, const Placed& file) {
  switch (file.kind) {
    case Kind::kAbsent: break;
    case Kind::kBytes: std::ofstream(path, std::ios::binary) << file.bytes; break;
    case Kind::kTooLarge: {
      std::ofstream(path, std::ios::binary) << file.bytes;
      fs::resize_file(path, kiv::core::kMaxUserFileBytes + 1);  // sparse: costs no disk
      break;
    }
    case Kind::kFifo: ::mkfifo(path.c_str(), 0600); break;
    case Kind::kFolder: fs::create_directory(path); break;
    case Kind::kEndless: fs::create_symlink("/dev/zero", path); break;
    case Kind::kDangling: fs::create_symlink("nowhere/" + file.name, path); break;
    case Kind::kLoop: fs::create_symlink(file.name, path); break;
    case Kind::kCount: break;
  }
}

// What must hold of the file afterwards.
void check(const fs::path& folder, const Placed& file) {
  const fs::path path = folder / file.name;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  switch (file.kind) {
    case Kind::kBytes: {
      // A file that reads as JSON may have been replaced by its owner; an
      // empty or SQLite one may be made a database.
      const bool json_text =
          kiv::core::is_valid_utf8(file.bytes) && kiv::core::json::parse(file.bytes).ok();
      if (!json_text && !file.bytes.empty() && file.name != "history.sqlite" &&
          !kept(folder, file.name, file.bytes)) {
        std::abort();
      }
      break;
    }
    case Kind::kTooLarge: {
      // In place, or set aside whole.
      constexpr uintmax_t kSize = kiv::core::kMaxUserFileBytes + 1;
      bool found = fs::is_regular_file(status) && fs::file_size(path, ec) == kSize;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        found |= entry.path().filename().string().rfind(file.name + ".bad-", 0) == 0 &&
                 entry.file_size(ec) == kSize;
      }
      if (!found) std::abort();
      break;
    }
    case Kind::kFifo:
      if (status.type() != fs::file_type::fifo) std::abort();
      break;
    case Kind::kFolder:
      if (status.type() != fs::file_type::directory) std::abort();
      break;
    case Kind::kEndless:
    case Kind::kDangling:
      if (status.type() != fs::file_type::symlink) std::abort();
      break;
    case Kind::kLoop:  // replacing a link that leads nowhere loses nothing
    case Kind::kAbsent:
    case Kind::kCount: break;
  }
  if (fs::status(fs::path("/dev/zero"), ec).type() != fs::file_type::character) std::abort();
}

fs::path& scratch_root() {
  static fs::path root;
  return root;
}

const fs::path& scratch() {
  static const fs::path folder = [] {
    std::string name = (fs::temp_directory_path() / "kiv-user-folder-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    // The registry mirror and the default folder stay inside it too.
    kiv::core::os::set_environment_variable("APPDATA", name);
    kiv::core::os::set_environment_variable("XDG_CONFIG_HOME", name);
    scratch_root() = name;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch_root(), ignored);
    });
    return fs::path(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  const fs::path folder = scratch() / "Kiv";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);

  std::vector<Placed> files;
  for (const char* name : kUserFiles) {
    Placed file{name};
    if (!in.empty()) {
      file.kind = static_cast<Kind>(in[0] % static_cast<uint8_t>(Kind::kCount));
      in = in.subspan(1);
    }
    if ((file.kind == Kind::kBytes || file.kind == Kind::kTooLarge) && !in.empty()) {
      const size_t length = std::min<size_t>(in[0], in.size() - 1);
      file.bytes.assign(reinterpret_cast<const char*>(in.data()) + 1, length);
      in = in.subspan(1 + length);
    }
    place(folder / file.name, file);
    files.push_back(std::move(file));
  }

  const std::string folder_text = kiv::core::path_to_utf8(folder);
  KivContext* context = kiv_context_new(folder_text.c_str());
  KivSession* session = kiv_session_new(context);
  for (size_t i = 0; i < in.size() && i < 64; ++i) {
    const uint8_t byte = in[i];
    if (byte % 8 == 0) {
      kiv_session_key(session, 1, 0, 0, "notepad.exe", "Notepad");  // a space commits
    } else if (byte % 8 == 1) {
      kiv_string_free(kiv_session_choose(session, byte / 8 % 4, "notepad.exe", "Notepad"));
    } else {
      kiv_session_key(session, 0, static_cast<uint32_t>('a' + byte % 26), 0, "notepad.exe",
                      "Notepad");
    }
  }
  kiv_string_free(kiv_session_commit(session, "notepad.exe", "Notepad"));
  kiv_session_free(session);
  kiv_context_free(context);

  const std::string picks = kiv::core::path_to_utf8(folder / "selections.json");
  KivEngine* engine = kiv_engine_new(picks.c_str());
  kiv_spell_load_words(engine, kiv::core::path_to_utf8(folder / "spelling-words.json").c_str());
  kiv_spell_add_word(engine, "কিভ");
  kiv_engine_commit(engine, "ami", "আমি");
  kiv_engine_flush_learning(engine);
  if (char* report = kiv_engine_learning_report_json(engine, "install", "linux", "1.0")) {
    kiv_engine_learning_sent(engine, report);
    kiv_string_free(report);
  }
  kiv_engine_free(engine);

  for (const Placed& file : files) check(folder, file);
  return 0;
}
