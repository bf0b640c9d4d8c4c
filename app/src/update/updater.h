// Checking for, downloading and staging updates: the manual check that does
// the whole work before it answers (the page's update button, the tray's
// "Check for updates"), the automatic check that answers after one manifest
// fetch and leaves the download to a thread of its own, and the download
// itself, which verifies the installer before it is staged.
//
// Owned by the program's composition root and alive until the process
// ends; every method may run on any thread and blocks (requests, lock waits,
// hashing), so none runs on the window's event thread. Downloads take the
// process-wide download mutex (a member: one Updater per process) and then
// the named lock "Download", always in that order, so two downloads of one
// user never overlap, within a process or across processes. A download
// thread is detached; the destructor waits for running ones (the window
// never destroys its Updater; tests and kiv-app do).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/src/online/named_lock.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "app/src/update/staging.h"
#include "app/src/update/update_manifest.h"
#include "core/src/base/json_fields.h"
#include "core/src/base/result.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

inline constexpr std::string_view kCheckFailedText =
    "Couldn\u2019t check for updates. Check your internet connection and try again.";
inline constexpr std::string_view kDownloadFailedText =
    "The update could not be downloaded and verified. Please try again.";
// No installer comes near this size: a reply that goes on past it is no
// installer, and would only fill the disk.
inline constexpr uint64_t kInstallerLimit = uint64_t{1} << 30;

// "This release cannot be installed automatically. Download it from " and
// the maker's host name and a full stop.
std::string cannot_install_text();

// The answer of `check_update` and the payload of the event `update`.
struct UpdateStatus {
  std::string version;
  std::string download;
  std::optional<std::string> notes;  // written as null when absent
  bool ready = false;
  bool downloading = false;

  bool operator==(const UpdateStatus&) const = default;
};

UpdateStatus update_status(const UpdateManifest& manifest, bool ready, bool downloading);

// A newer release and, when it is staged and verified, its Ready.
struct UpdateFound {
  UpdateManifest manifest;
  std::optional<Ready> ready;
};

// What a check answers: a failure text for the user, nothing newer, or the
// newer release.
using CheckResult = core::Result<std::optional<UpdateFound>>;
using StatusResult = core::Result<std::optional<UpdateStatus>>;

// Hears the one status a download thread reports.
using StatusAnnouncer = std::function<void(const UpdateStatus&)>;

class Updater {
 public:
  // `env` gives KIV_SITE, read afresh for every manifest fetch; an
  // installer longer than `installer_limit` bytes is refused.
  Updater(WebClient& web, NamedLocks& locks, const Timeouts& timeouts, core::EnvLookup env,
          std::filesystem::path updates_folder, uint64_t installer_limit = kInstallerLimit);
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;
  ~Updater();

  const std::filesystem::path& folder() const { return folder_; }

  // The manifest from the site base.
  std::optional<UpdateManifest> fetch_update_manifest();
  std::optional<Ready> staged_update() const { return app::staged_update(folder_); }

  // The Ready of a verified installer of the manifest's version, reused
  // when the staged one's digest equals the manifest's, else downloaded
  // into the ".part" file, hashed there and only then renamed into place,
  // and ready.json replaced. The download asks for the bytes as stored and
  // ends when it passes the installer limit, when nothing comes for the
  // stall limit or at the installer time-out. Nothing on any failure: a
  // lock not had in time, no `file` or `sha256`, a failed request, a
  // broken, endless or stalled transfer, a digest that differs, or a
  // failed rename or write; no ".part" is left behind, and one that an
  // earlier run left is removed once the locks are held. An installer that
  // is missing, unreadable or without a digest to compare is never reused.
  std::optional<Ready> download_update(const UpdateManifest& manifest);

  // The manual routine: fetch, compare, download and verify on this
  // thread. Both checks first remove the ".part" files that no download
  // is writing (a download of this process or another holds the locks).
  CheckResult check_and_download_update();

  // The page's check. Manual: check_and_download_update() as a status.
  // Automatic: answers after the fetch; a newer release that is staged
  // answers ready without hashing, one without `file` or `sha256` answers
  // neither ready nor downloading, and any other starts a download thread
  // that `announce`s exactly one status (ready or not) when it ends.
  StatusResult check_update_task(bool manual, StatusAnnouncer announce);

 private:
  void download_thread(UpdateManifest manifest, StatusAnnouncer announce);
  // Every ".part" of the folder; the caller holds both download locks.
  void remove_partial_files();
  // The same when both locks are free at once; else nothing.
  void sweep_partial_files();

  WebClient& web_;
  NamedLocks& locks_;
  const Timeouts& timeouts_;
  const core::EnvLookup env_;
  const std::filesystem::path folder_;
  const uint64_t installer_limit_;
  std::mutex download_mutex_;  // one download at a time in this process

  std::mutex threads_mutex_;
  std::condition_variable threads_done_;
  int running_threads_ = 0;  // under threads_mutex_
};

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::UpdateStatus> {
  static constexpr std::string_view kName = "UpdateStatus";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::UpdateStatus>> fields();
};
