/*
 * Keeps the clipboard history in a JSON file and serves it to the reader as a source. The record
 * tables tell the JSON layer which fields there are, and parse_history adds a check across two of
 * them. FileSource parses the file in open and answers the count and the items from that copy, so
 * open has to come first. The writers load the record with load_for_change, change it in memory
 * and replace the whole file.
 */
#include "candidate/src/clipboard_history_file.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/json_fields.h"

namespace kiv::candidate {
namespace {

// An item holds a text or, for anything else the history keeps, the name
// of an image.
struct HistoryItem {
  std::optional<std::string> text;
  std::optional<std::string> image;
};

struct HistoryFile {
  bool enabled = true;
  std::vector<HistoryItem> items;
};

}  // namespace
}  // namespace kiv::candidate

namespace kiv::core::json {

template <>
struct RecordTable<candidate::HistoryItem> {
  static constexpr std::string_view kName = "HistoryItem";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<candidate::HistoryItem>> fields() {
    static const FieldDef<candidate::HistoryItem> k[] = {
        field<&candidate::HistoryItem::text>("text", kOptional,
                                             [](const candidate::HistoryItem& i) { return !i.text; }),
        field<&candidate::HistoryItem::image>("image", kOptional,
                                              [](const candidate::HistoryItem& i) { return !i.image; }),
    };
    return k;
  }
};

template <>
struct RecordTable<candidate::HistoryFile> {
  static constexpr std::string_view kName = "HistoryFile";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<candidate::HistoryFile>> fields() {
    static const FieldDef<candidate::HistoryFile> k[] = {
        field<&candidate::HistoryFile::enabled>("enabled"),
        field<&candidate::HistoryFile::items>("items"),
    };
    return k;
  }
};

}  // namespace kiv::core::json

namespace kiv::candidate {
namespace {

core::Result<HistoryFile> parse_history(std::string_view text) {
  auto file = core::json::read_text<HistoryFile>(text);
  if (!file.ok()) return file.take_error();
  // Each field may be missing on its own, so an item without both has to be caught here. One such
  // item refuses the whole file, good items included.
  for (const HistoryItem& item : file->items) {
    if (!item.text && !item.image) {
      return core::Error::invalid("an item of the clipboard history has no text and no image");
    }
  }
  return file;
}

std::string write_history(const HistoryFile& file) {
  return core::json::write_text(file, core::json::Form::Pretty);
}

// The file as it is, or a fresh one: a file that does not read is set
// aside first, so that nothing it held is lost.
core::Result<HistoryFile> load_for_change(const std::filesystem::path& path) {
  auto text = core::read_text_file(path, core::kMaxUserFileBytes);
  if (!text.ok()) {
    // Only a missing file starts a fresh history. Other read errors go back to the caller before
    // anything is written, so a file that is there but cannot be read is not replaced.
    if (text.error().code == core::ErrorCode::Missing) return HistoryFile{};
    return core::Error::io(core::describe_file_error(text.error()));
  }
  auto file = parse_history(*text);
  if (file.ok()) return file;
  // When the file cannot be set aside the change is given up, since writing would destroy what it
  // holds.
  auto aside = core::set_aside(path, std::chrono::system_clock::now());
  if (!aside.ok()) return aside.take_error();
  return HistoryFile{};
}

class FileSource final : public ClipboardHistorySource {
 public:
  explicit FileSource(std::filesystem::path path) : path_(std::move(path)) {}

  Open open() override {
    auto text = core::read_text_file(path_, core::kMaxUserFileBytes);
    // For a missing file `file_` keeps its defaults, enabled and without items, so the walk
    // returns an empty list and not "unavailable".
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
    // An item with both fields counts as a text.
    return item.text ? Item{Item::Kind::kText, *item.text} : Item{Item::Kind::kOther, {}};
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
  // The list is rebuilt with the new text first and the older items after it in their order:
  // adding "first" to "second", "first" gives "first", "second". An image has no text, which never
  // equals the new one, so it stays. At the limit of 25, a text not yet in the list leaves room
  // for 24 older items and the last drops off.
  std::vector<HistoryItem> items;
  items.push_back({std::string(text), std::nullopt});
  for (HistoryItem& item : file->items) {
    if (items.size() < kClipboardHistoryItems && item.text != text) {
      items.push_back(std::move(item));
    }
  }
  // Only the items change: a history that is turned off still takes the text and stays off.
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
