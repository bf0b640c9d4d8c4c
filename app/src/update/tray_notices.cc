/*
 * Builds each tray notice as a single change of the icon, with its texts cut to the size of their
 * notification fields. An update notice first reads the markers to see whether this version was
 * already announced, and writes its own marker last, after the icon accepted the change, so a
 * refused balloon is tried again at the next call. An announcement goes through the same cutting
 * but reads and writes no marker.
 */
#include "app/src/update/tray_notices.h"

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReadySentence = "Restart Kiv to update: it takes a few seconds.";
constexpr std::string_view kAvailableSentence = "Open Kiv to download the new version.";

std::string kind_word(bool ready) { return ready ? "ready" : "available"; }

// A marker's whole content; a missing or unreadable one holds nothing.
std::string read_marker(const fs::path& folder, std::string_view name) {
  core::Result<std::string> text = core::read_text_file(folder / name, core::kMaxUserFileBytes);
  return text ? std::move(text).value() : std::string();
}

}  // namespace

std::u16string fit_to_field(std::string_view text, size_t field) {
  std::u16string out;
  std::u16string one;
  for (size_t pos = 0; pos < text.size();) {
    one.clear();
    // The loop header has no step: decode_utf8 moves pos past the character it read, which is what
    // ends the loop.
    core::append_utf16(one, core::decode_utf8(text, pos));
    // With field 4 and "ab" held, a surrogate pair gives 2 + 2 >= 4 and is left out whole.
    if (out.size() + one.size() >= field) break;
    out += one;
  }
  return out;
}

std::string update_tooltip(std::string_view version, bool ready) {
  return "Kiv Keyboard \u2014 Kiv " + std::string(version) + " is " + kind_word(ready);
}

void show_update_balloon(TrayIcon& icon, const fs::path& updates_folder, std::string_view version,
                         const std::optional<std::string>& notes, bool ready) {
  // The ready marker silences both kinds, so a version announced as ready is not announced
  // afterwards as merely available.
  if (read_marker(updates_folder, kReadyMarker) == version) return;
  if (!ready && read_marker(updates_folder, kAvailableMarker) == version) return;

  const std::string title = "Kiv " + std::string(version) + " is " + kind_word(ready);
  std::string text = notes ? *notes + " " : std::string();
  text += ready ? kReadySentence : kAvailableSentence;
  TrayChange change;
  change.tip = fit_to_field(update_tooltip(version, ready), kTipField);
  change.balloon = Balloon{fit_to_field(title, kBalloonTitleField), fit_to_field(text, kBalloonTextField)};
  if (!icon.modify(change)) return;
  // A marker that is not written only means the notice comes again.
  (void)core::replace_file(updates_folder / (ready ? kReadyMarker : kAvailableMarker), version);
}

bool show_broadcast_balloon(TrayIcon& icon, std::string_view title, std::string_view body) {
  TrayChange change;
  change.balloon = Balloon{fit_to_field(title, kBalloonTitleField), fit_to_field(body, kBalloonTextField)};
  return icon.modify(change);
}

}  // namespace kiv::app
