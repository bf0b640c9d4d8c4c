#include "candidate/src/clipboard_history_file.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"

namespace kiv::candidate {

namespace {

struct HistoryItem {
  bool text = true;
  std::string value;  // the text, or the image's name
};

struct HistoryFile {
  bool enabled = true;
  std::vector<HistoryItem> items;
};

core::Result<HistoryFile> parse_history(std::string_view text) {
  auto value = core::json::parse(text);
  if (!value.ok()) return value.take_error();
  if (!value->is_object()) return core::Error::invalid("the clipboard history is not an object");
  HistoryFile file;
  if (const core::json::Value* enabled = value->find("enabled")) {
    if (enabled->type != core::json::Type::Bool) return core::Error::invalid("\"enabled\" is not true or false");
    file.enabled = enabled->boolean;
  }
  if (const core::json::Value* items = value->find("items")) {
    if (!items->is_array()) return core::Error::invalid("\"items\" is not a list");
    for (const core::json::Value& item : items->items) {
      const core::json::Value* t = item.is_object() ? item.find("text") : nullptr;
      const core::json::Value* image = item.is_object() ? item.find("image") : nullptr;
      if (t && t->is_string()) {
        file.items.push_back({true, t->string});
      } else if (image && image->is_string()) {
        file.items.push_back({false, image->string});
      } else {
        return core::Error::invalid("an item of the clipboard history has no text and no image");
      }
    }
  }
  return file;
}

std::string write_history(const HistoryFile& file) {
  core::json::Writer w(core::json::Form::Pretty);
  w.begin_object();
  w.key("enabled");
  w.boolean(file.enabled);
  w.key("items");
  w.begin_array();
  for (const HistoryItem& item : file.items) {
    w.begin_object();
    w.key(item.text ? "text" : "image");
    w.string(item.value);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

// The file as it is, or a fresh one: a file that does not read is set
// aside first, so that nothing it held is lost.
core::Result<HistoryFile> load_for_change(const std::filesystem::path& path) {
  auto text = core::read_text_file(path, core::kMaxUserFileBytes);
  if (!text.ok()) {
    if (text.error().code == core::ErrorCode::Missing) return HistoryFile{};
    return core::Error::io(core::describe_file_error(text.error()));
  }
  auto file = parse_history(*text);
  if (file.ok()) return file;
  auto aside = core::set_aside(path, std::chrono::system_clock::now());
  if (!aside.ok()) return aside.take_error();
  return HistoryFile{};
}

class FileSource final : public ClipboardHistorySource {
 public:
  explicit FileSource(std::filesystem::path path) : path_(std::move(path)) {}

  Open open() override {
    auto text = core::read_text_file(path_, core::kMaxUserFileBytes);
    if (!text.ok()) return text.error().code == core::ErrorCode::Missing ? Open::kOpen : Open::kFailed;
    auto file = parse_history(*text);
    if (!file.ok()) return Open::kFailed;
    file_ = std::move(*file);
    return file_.enabled ? Open::kOpen : Open::kOff;
  }
  size_t item_count() override { return file_.items.size(); }
  Item item(size_t index) override {
    if (index >= file_.items.size()) return {Item::Kind::kFailed, {}};
    const HistoryItem& item = file_.items[index];
    return item.text ? Item{Item::Kind::kText, item.value} : Item{Item::Kind::kOther, {}};
  }

 private:
  std::filesystem::path path_;
  HistoryFile file_;
};

}  // namespace

std::unique_ptr<ClipboardHistorySource> file_clipboard_history(std::filesystem::path folder) {
  return std::make_unique<FileSource>(folder / kClipboardHistoryFile);
}

core::Status add_clipboard_history_text(const std::filesystem::path& folder, std::string_view text) {
  const std::filesystem::path path = folder / kClipboardHistoryFile;
  auto file = load_for_change(path);
  if (!file.ok()) return file.take_error();
  std::vector<HistoryItem> items;
  items.push_back({true, std::string(text)});
  for (HistoryItem& item : file->items) {
    if (items.size() < kClipboardHistoryItems && !(item.text && item.value == text)) {
      items.push_back(std::move(item));
    }
  }
  file->items = std::move(items);
  return core::replace_file(path, write_history(*file));
}

core::Status set_clipboard_history_enabled(const std::filesystem::path& folder, bool enabled) {
  const std::filesystem::path path = folder / kClipboardHistoryFile;
  auto file = load_for_change(path);
  if (!file.ok()) return file.take_error();
  file->enabled = enabled;
  return core::replace_file(path, write_history(*file));
}

}  // namespace kiv::candidate
