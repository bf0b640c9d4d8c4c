// Asking for the installation of the staged update: record the request in
// after-update.json, start the elevated install step (the scheduled task
// "Kiv Keyboard update", else the elevation prompt) and wait up to 120
// seconds for the step's confirmation in install-result-<request>.json.
//
// Owned by the program's composition root. request_update_install blocks
// its thread for the whole wait (a pool thread of the settings window, the
// tray window's thread) and holds the named lock "InstallRequest"
// throughout, so two requests of one user never overlap: the second is
// told at once that another is busy. Files are replaced through temporary
// siblings, so the elevated step never reads half of one.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/src/online/named_lock.h"
#include "app/src/system/system_seams.h"
#include "app/src/system/system_tools.h"
#include "app/src/update/install_files.h"
#include "core/src/base/json_fields.h"
#include "core/src/base/result.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

inline constexpr std::string_view kAfterUpdateFile = "after-update.json";
inline constexpr std::string_view kUpdateTask = "Kiv Keyboard update";
inline constexpr std::chrono::seconds kInstallConfirmWait{120};
inline constexpr std::chrono::milliseconds kInstallPoll{100};

inline constexpr std::string_view kNotDownloadedText = "The update isn't downloaded yet.";
inline constexpr std::string_view kElevationRefusedText = "Windows didn't allow the update. Nothing was installed.";
// "The installer did not confirm starting. Please try again or download
// Kiv from " + the maker's host name + ".".
std::string no_confirmation_text();

// after-update.json: whether the settings window was open, and the request.
struct AfterUpdate {
  bool window = false;
  std::string request;  // empty when absent

  bool operator==(const AfterUpdate&) const = default;
};

// Compact, "window" first.
std::string after_update_json(const AfterUpdate& record);
// "window" required, "request" optional, other members skipped, a member
// given twice refused; also the array [window, request].
core::Result<AfterUpdate> read_after_update(std::string_view text);

// The request id in its canonical form (36 lower-case hyphenated
// characters) for any spelling of a UUID (32 digits, hyphenated, in braces,
// behind "urn:uuid:"), or none.
std::optional<std::string> canonical_request_id(std::string_view id);

// "install-result-" + the canonical id + ".json" in the updates folder, or
// none for an id that is no UUID. The elevated step writes this file.
std::optional<std::filesystem::path> install_result_path(const std::filesystem::path& updates_folder,
                                                         std::string_view request);

// An install result: JSON null (the installer started) or a JSON string
// (the step's error text), white space around it allowed; any other value
// or trailing text is an error.
core::Result<std::optional<std::string>> read_install_result(std::string_view bytes);

class InstallRequester {
 public:
  // `program` is started as the elevated step (by the scheduled task
  // through `tools`, else by `admin`); `files` judges the updates folder
  // as the step will; `new_request_id` gives a fresh lower-case version-4
  // UUID per request.
  InstallRequester(NamedLocks& locks, const core::MonotonicClock& clock, SystemTools& tools, AdminRunner& admin,
                   InstallFiles& files, std::filesystem::path updates_folder, std::filesystem::path program,
                   std::function<std::string()> new_request_id);

  // Success once the elevated step confirms that the installer started,
  // else the text for the user: a lock message, kNotDownloadedText,
  // unsafe_updates_folder_text() for a folder the step would refuse (a
  // link, a path that is not its own canonical one), the
  // system's words when after-update.json cannot be written,
  // kElevationRefusedText, no_confirmation_text() after 120 s on the
  // monotonic clock, or the elevated step's own text.
  core::Status request_update_install(bool window);

 private:
  core::Status start_install_step();
  core::Status wait_for_confirmation(const std::filesystem::path& result);

  NamedLocks& locks_;
  const core::MonotonicClock& clock_;
  SystemTools& tools_;
  AdminRunner& admin_;
  InstallFiles& files_;
  const std::filesystem::path folder_;
  const std::filesystem::path program_;
  const std::function<std::string()> new_request_id_;
};

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::AfterUpdate> {
  static constexpr std::string_view kName = "AfterUpdate";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<kiv::app::AfterUpdate>> fields();
};
