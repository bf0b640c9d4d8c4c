// kivtool type: hands keys to a typing session, as the text service does,
// and prints what happens at each key.
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <ostream>
#include <string>

#include "core/src/base/builtin.h"
#include "core/src/base/utf.h"
#include "core/src/keys/key_names.h"
#include "core/src/layouts/layout_table.h"
#include "core/src/platform/file_store.h"
#include "core/src/records/settings.h"
#include "core/src/session/session.h"
#include "core/src/testing/fake_document.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: kivtool type [--folder DIR] [--layout ID] KEYS...\n"
    "Types the keys into a typing session and prints, for each key, whether the session took\n"
    "it, the marked text, the candidates (the selected one in brackets) and any commit.\n"
    "Keys: letters as they are (\"ami\" is three keys), {Space} {Enter} {Backspace} {Esc} {Tab}\n"
    "{Up} {Down} {Left} {Right}, with modifiers as {Shift+Tab} or {Ctrl+v}.\n"
    "Without --folder a fresh temporary user folder is used and removed afterwards.\n"
    "--layout is phonetic or a built-in layout id; it stands in for the folder's setting.\n";

// Passed for both identifying arguments of every key and of the final commit, so the session sees
// one unchanging application.
constexpr std::string_view kAppId = "kivtool";

// The real files, with the keyboard layout of settings.json replaced by the
// one asked for on the command line; the user's file is never changed.
class LayoutOverride final : public core::FileStore {
 public:
  explicit LayoutOverride(std::string layout) : layout_(std::move(layout)) {}
  core::Result<std::string> read_text(const fs::path& path) const override {
    core::Result<std::string> file = files_.read_text(path);
    // Every other file passes through as it was read, including a failure to read it.
    if (path.filename() != "settings.json") return file;
    // A file that cannot be read falls back to the default settings, so the chosen layout takes
    // effect even in a fresh folder without settings.json.
    core::Settings settings =
        file.ok() ? core::read_settings_or_default(*file) : core::default_settings();
    settings.keyboard_layout = layout_;
    return core::write_settings(settings, core::json::Form::Compact);
  }
  core::Result<core::Stamp> modified(const fs::path& path) const override {
    core::Result<core::Stamp> stamp = files_.modified(path);
    // read_text supplies settings even when the file is missing, so this has to report it as
    // present too. A default stamp stands for the missing file; a real one is passed on as it is.
    if (path.filename() == "settings.json" && !stamp.ok()) return core::Stamp{};
    return stamp;
  }
  core::Status replace(const fs::path& path, std::string_view content,
                       core::Flush flush) const override {
    return files_.replace(path, content, flush);
  }
  core::Result<fs::path> set_aside(const fs::path& path) const override {
    return files_.set_aside(path);
  }

 private:
  core::PosixFileStore files_;
  std::string layout_;
};

// Removes the temporary folder when the command ends.
struct TempFolder {
  // Stays empty when the person named a folder, and the destructor then removes nothing.
  fs::path path;
  ~TempFolder() {
    if (!path.empty()) {
      // The overload that takes an error code reports failure there instead of throwing, which
      // matters in a destructor.
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  }
};

// Continues the line the caller began and leaves the newline to it. Prints nothing when there is
// neither marked text nor a candidate set.
void print_state(core::Session& session, std::ostream& out) {
  const std::string marked = session.composer().marked_text();
  if (!marked.empty()) out << "  marked: " << marked;
  if (auto set = session.candidates()) {
    out << "  candidates:";
    for (size_t i = 0; i < set->candidates.size(); ++i) {
      // With candidates a, b, c and index 1 this prints " a [b] c".
      if (i == set->selected_index) {
        out << " [" << set->candidates[i] << "]";
      } else {
        out << " " << set->candidates[i];
      }
    }
  }
}

}  // namespace

int type(Args args, Io io) {
  constexpr OptionSpec kSpecs[] = {{"folder", true}, {"layout", true}};
  const std::optional<Options> parsed = parse_or_usage(args, kSpecs, kUsage, io);
  if (!parsed) return 2;
  const std::optional<std::string_view> folder = parsed->value("folder");
  const std::optional<std::string_view> layout = parsed->value("layout");
  std::string keys_text;
  for (std::string_view arg : parsed->positional()) {
    // Arguments are joined by one space, so am i reaches the key parser as "am i", the same as one
    // quoted argument.
    keys_text.append(keys_text.empty() ? "" : " ").append(arg);
  }
  if (keys_text.empty()) {
    io.err << kUsage;
    return 2;
  }
  // "--folder=" gets through the option parser with an empty value, which would otherwise be used
  // as a path.
  if (folder && folder->empty()) {
    io.err << "--folder needs the path of a folder.\n" << kUsage;
    return 2;
  }
  // phonetic is tested by name because the lookup covers the built-in table, and the message lists
  // it apart from the table's ids for the same reason.
  if (layout && *layout != "phonetic" && !core::layout_table().find(*layout)) {
    io.err << "Unknown layout \"" << *layout << "\". Use phonetic or one of:";
    for (const core::Layout& l : core::layout_table().all()) io.err << " " << l.id;
    io.err << ".\n";
    return 2;
  }
  // Parsed before any folder is made, so a mistake in the keys leaves nothing on disk.
  auto keys = core::parse_keys(keys_text);
  if (!keys.ok()) {
    io.err << "Could not read the keys: " << keys.error().detail << ".\n";
    return 2;
  }

  // Declared before the session, so it is destroyed after it: the folder is removed once the
  // session is gone, on every return from here on.
  TempFolder temp;
  core::ContextOptions options;
  if (folder) {
    options.folder = fs::path(std::string(*folder));
  } else {
    // A fresh folder of a name nobody can guess or plant beforehand.
    std::string made = (fs::temp_directory_path() / "kivtool-type-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the six X characters in place, so it needs a
    // writable string, and made holds the real name afterwards.
    if (::mkdtemp(made.data()) == nullptr) {
      io.err << "Could not make a temporary folder in " << fs::temp_directory_path().string()
             << ": " << std::strerror(errno) << ".\n";
      return 1;
    }
    // Set only after mkdtemp succeeded, so a failure leaves nothing for the destructor to remove.
    // The user folder is a child of this one and goes with it.
    temp.path = made;
    options.folder = temp.path / "Kiv";
  }
  // Without --layout the options keep the file store they were created with, and the folder's own
  // setting applies.
  if (layout) options.files = std::make_shared<LayoutOverride>(std::string(*layout));
  core::Session session(core::builtin_or_fault(
      "engine documents", core::Context::create(core::builtin_engine_data(), options)));

  core::testing::FakeDocument document;
  for (const core::KeyPress& key : *keys) {
    // The result is applied to the document before the next key, so the document follows the
    // session step by step.
    const core::KeyResult result = session.key(key.code, key.modifiers, kAppId, kAppId);
    document.apply(key, result);
    // One line per key, with optional parts after it: a commit appears only if this key caused
    // one, and then the state the key left behind.
    io.out << core::key_text(key) << "  " << (result.consumed ? "taken" : "passed");
    if (result.commit) io.out << "  commit: " << *result.commit;
    print_state(session, io.out);
    io.out << "\n";
  }
  // Text still being composed after the last key is committed here. It is inserted directly, since
  // no key belongs to it, and before the final line, so that the printed text is complete.
  if (auto rest = session.commit(kAppId, kAppId)) {
    document.insert(*rest);
    io.out << "(end)  commit: " << *rest << "\n";
  }
  io.out << "text: " << document.text() << "\n";
  return 0;
}

}  // namespace kiv::tool
