// The tray updater's notices: the update balloon, shown at most once per
// version and kind thanks to the marker files "notified" (ready) and
// "notified-available" (available) in the updates folder, and the
// announcement balloon. Both only modify the tray updater's existing icon
// through the TrayIcon seam; the updater decides when to call them.
//
// Tray window thread only (every change of the icon happens there); the
// marker reads and writes are a few bytes each.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::app {

// Sizes of the notification fields in UTF-16 units, the terminating zero
// included: a fitted text has at most one unit less.
inline constexpr size_t kTipField = 128;
inline constexpr size_t kBalloonTitleField = 64;
inline constexpr size_t kBalloonTextField = 256;

// The UTF-8 text as UTF-16 (malformed bytes as U+FFFD), cut before the
// character that would make it reach `field` units, so it always leaves
// room for the zero and never splits a surrogate pair.
std::u16string fit_to_field(std::string_view text, size_t field);

struct Balloon {
  std::u16string title;  // fitted to kBalloonTitleField
  std::u16string text;   // fitted to kBalloonTextField

  bool operator==(const Balloon&) const = default;
};

// One change of the icon: the tooltip, a balloon, or both.
struct TrayChange {
  std::optional<std::u16string> tip;  // fitted to kTipField
  std::optional<Balloon> balloon;     // with the information icon

  bool operator==(const TrayChange&) const = default;
};

// The tray updater's icon (id 1): NotifyIconTray (win32/), FakeTrayIcon,
// and whatever stands in for the notification area on Linux.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Modifies the existing icon, never adds one; whether the system took it.
  virtual bool modify(const TrayChange& change) = 0;
};

inline constexpr std::string_view kReadyMarker = "notified";
inline constexpr std::string_view kAvailableMarker = "notified-available";

// "Kiv Keyboard — Kiv 0.2.0 is ready" (an em dash), or "... is available".
std::string update_tooltip(std::string_view version, bool ready);

// The update notice for `version`, unless "notified" holds exactly the
// version or, for the available kind, "notified-available" does (byte for
// byte, no trimming). Sets the tooltip and shows the balloon; only when the
// system took it, writes the version into the kind's marker (creating the
// folder, through a temporary sibling; failures ignored).
void show_update_balloon(TrayIcon& icon, const std::filesystem::path& updates_folder, std::string_view version,
                         const std::optional<std::string>& notes, bool ready);

// The announcement's title and body as a balloon; the tooltip stays.
bool show_broadcast_balloon(TrayIcon& icon, std::string_view title, std::string_view body);

}  // namespace kiv::app
