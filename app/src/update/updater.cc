/*
 * Finds a newer release, downloads its installer into the updates folder and records it as ready.
 * A check sweeps leftovers, fetches the manifest and compares versions; a manual one then
 * downloads before it answers, while an automatic one answers at once and leaves the download to a
 * detached thread that announces the result. Every download holds a mutex for this process and
 * then a named lock shared with other processes. The bytes go to a partial file, which gets its
 * final name only once its digest matches, and the ready record is written last.
 */
#include "app/src/update/updater.h"

#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

#include "app/src/online/site.h"
#include "app/src/online/version.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// Streams the installer's body into the ".part" file, which is made (or
// truncated) only when the reply's body begins, so a request that gets no
// reply leaves none.
class PartialFileSink final : public BodySink {
 public:
  explicit PartialFileSink(fs::path path) : path_(std::move(path)) {}

  bool write(std::string_view bytes) override {
    if (!open()) return false;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out_);
  }

  // Closes the file, making it first for an empty body; false when it
  // could not be made or written.
  bool finish() {
    // Opening here covers a reply without a body, for which write may not have been called. The
    // failure flag is read after close, because the last buffered bytes reach the file only then.
    const bool opened = open();
    out_.close();
    return opened && !out_.fail();
  }

  void close() { out_.close(); }

  // Closes and deletes the file, if it was made; a failure to delete is
  // left for the next check's sweep.
  void discard() {
    out_.close();
    std::error_code ignored;
    // opened_ means that an open was tried, so the file may not exist; the error code absorbs that
    // case.
    if (opened_) fs::remove(path_, ignored);
  }

 private:
  bool open() {
    if (!opened_) {
      // Set before the attempt, so a failed open is not tried again and a later write cannot
      // truncate what an earlier one stored.
      opened_ = true;
      out_.open(path_, std::ios::binary | std::ios::trunc);
    }
    return out_.is_open() && out_.good();
  }

  fs::path path_;
  std::ofstream out_;
  bool opened_ = false;
};

constexpr std::string_view kDownloadScope = "Download";

// "Kiv-Keyboard-Setup-" + version + ".part", of any version.
bool is_partial_name(const std::string& name) {
  return name.starts_with("Kiv-Keyboard-Setup-") && name.ends_with(".part");
}

}  // namespace

std::string cannot_install_text() {
  return "This release cannot be installed automatically. Download it from " +
         std::string(builtin_site_host()) + ".";
}

UpdateStatus update_status(const UpdateManifest& manifest, bool ready, bool downloading) {
  return UpdateStatus{manifest.version, manifest.download, manifest.notes, ready, downloading};
}

Updater::Updater(WebClient& web, NamedLocks& locks, const Timeouts& timeouts, core::EnvLookup env,
                 fs::path updates_folder, uint64_t installer_limit)
    : web_(web),
      locks_(locks),
      timeouts_(timeouts),
      env_(std::move(env)),
      folder_(std::move(updates_folder)),
      installer_limit_(installer_limit) {}

Updater::~Updater() {
  // Download threads are detached and use this object's members, so destruction blocks until the
  // last one has counted itself out. That can take as long as a running download.
  std::unique_lock lock(threads_mutex_);
  threads_done_.wait(lock, [this] { return running_threads_ == 0; });
}

std::optional<UpdateManifest> Updater::fetch_update_manifest() {
  return fetch_manifest_from(web_, timeouts_, site_base_url(env_));
}

void Updater::remove_partial_files() {
  std::error_code ec;
  // A missing folder sets ec at once and the loop body does not run; an error while stepping ends
  // the sweep early.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_partial_name(core::path_to_utf8(it->path().filename()))) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);  // a link itself, never what it names
  }
}

void Updater::sweep_partial_files() {
  // Held by a download of this process or of another one: its ".part" is
  // being written, not left over.
  const std::unique_lock in_process(download_mutex_, std::try_to_lock);
  // The sweep does not wait for either lock: a busy one means the partial file is in use. Both are
  // released on return, which lets the same thread take them again in download_update.
  if (!in_process) return;
  const LockResult named = locks_.acquire(kDownloadScope, 0);
  if (!named) return;
  remove_partial_files();
}

std::optional<Ready> Updater::download_update(const UpdateManifest& manifest) {
  // The mutex comes before the named lock, in the same order as in the sweep. A second caller
  // waits here, then finds the first one's installer already staged below.
  const std::lock_guard in_process(download_mutex_);
  const LockResult named = locks_.acquire(kDownloadScope, timeouts_.download_lock_ms);
  if (!named) return std::nullopt;
  remove_partial_files();
  // The version becomes part of the file names below, so its form is checked before any path is
  // built from it.
  if (!is_valid_version(manifest.version)) return std::nullopt;

  if (std::optional<Ready> staged = staged_update(); staged && staged->version == manifest.version) {
    // The record alone is not enough to skip a download: the staged file is hashed again and must
    // match the current manifest. A changed or missing file, or a new digest for the same version,
    // leads to a fresh download.
    const std::optional<std::string> digest = file_sha256(path_of_text(staged->installer));
    if (digest && manifest.sha256 && *digest == *manifest.sha256) return staged;
  }
  if (!manifest.file || !manifest.sha256) return std::nullopt;

  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return std::nullopt;
  const fs::path installer = installer_path(folder_, manifest.version);
  const fs::path partial = partial_path(folder_, manifest.version);

  WebRequest request;
  request.address = *manifest.file;
  request.timeout = timeouts_.installer;
  request.body_limit = installer_limit_;
  request.stall_limit = timeouts_.installer_stall;
  request.identity_encoding = true;  // hashed as sent: nothing to decode or inflate
  PartialFileSink sink(partial);
  const WebOutcome outcome = web_.send(request, sink);
  // finish runs only after a real reply; a transport failure or an unfinished file ends in
  // discard, so no partial file is kept on purpose.
  if (!outcome.is_reply() || !sink.finish()) {
    sink.discard();
    return std::nullopt;
  }

  // The digest is taken from the closed file, so it covers what was stored and not just what was
  // received.
  const std::optional<std::string> digest = file_sha256(partial);
  if (!digest || *digest != *manifest.sha256) {
    sink.discard();
    return std::nullopt;
  }
  fs::rename(partial, installer, ec);
  if (ec) {
    sink.discard();
    return std::nullopt;
  }
  Ready ready{manifest.version, manifest.notes, path_text(installer)};
  // The record follows the rename, so it does not name an installer that is not in place yet. If
  // writing it fails, the installer stays but the download counts as failed.
  if (!write_ready(folder_, ready)) return std::nullopt;
  return ready;
}

CheckResult Updater::check_and_download_update() {
  sweep_partial_files();
  std::optional<UpdateManifest> manifest = fetch_update_manifest();
  if (!manifest) return core::Error::io(std::string(kCheckFailedText));
  // Being up to date is a success holding an empty optional, which callers must tell apart from an
  // error.
  if (!is_newer_version(manifest->version)) return std::optional<UpdateFound>();
  if (!manifest->file || !manifest->sha256) return core::Error::invalid(cannot_install_text());
  std::optional<Ready> ready = download_update(*manifest);
  if (!ready) return core::Error::io(std::string(kDownloadFailedText));
  return std::optional<UpdateFound>(UpdateFound{std::move(*manifest), std::move(ready)});
}

StatusResult Updater::check_update_task(bool manual, StatusAnnouncer announce) {
  // The manual path has finished its download by the time it answers, so it reports ready directly
  // and does not use announce.
  if (manual) {
    CheckResult found = check_and_download_update();
    if (!found) return found.take_error();
    if (!*found) return std::optional<UpdateStatus>();
    return std::optional<UpdateStatus>(update_status((*found)->manifest, true, false));
  }
  sweep_partial_files();
  std::optional<UpdateManifest> manifest = fetch_update_manifest();
  if (!manifest) return core::Error::io(std::string(kCheckFailedText));
  if (!is_newer_version(manifest->version)) return std::optional<UpdateStatus>();
  if (std::optional<Ready> staged = staged_update(); staged && staged->version == manifest->version) {
    return std::optional<UpdateStatus>(update_status(*manifest, true, false));
  }
  // A newer release without a file or digest is still reported, neither ready nor downloading,
  // where the manual check returns an error.
  if (!manifest->file || !manifest->sha256) {
    return std::optional<UpdateStatus>(update_status(*manifest, false, false));
  }
  const UpdateStatus downloading = update_status(*manifest, false, true);
  {
    // Counted before the thread starts; otherwise the destructor could see zero while a download
    // is about to begin.
    const std::lock_guard lock(threads_mutex_);
    ++running_threads_;
  }
  try {
    // The thread gets its own copy of the manifest, since this call returns while the download is
    // still running.
    std::thread(&Updater::download_thread, this, *manifest, std::move(announce)).detach();
  } catch (const std::system_error& e) {
    const std::lock_guard lock(threads_mutex_);
    // No thread was started, so nobody else would take the count back and the destructor would
    // wait forever.
    --running_threads_;
    threads_done_.notify_all();
    return core::Error::io(e.what());
  }
  return std::optional<UpdateStatus>(downloading);
}

void Updater::download_thread(UpdateManifest manifest, StatusAnnouncer announce) {
  const bool ready = download_update(manifest).has_value();
  if (announce) {
    // An exception leaving a thread's function ends the whole program, and would also skip the
    // count below.
    try {
      announce(update_status(manifest, ready, false));
    } catch (...) {
      // A status that cannot be delivered is dropped.
    }
  }
  // Notifying under the lock keeps the destructor from returning, and the condition variable from
  // being destroyed, until this thread has finished with both.
  const std::lock_guard lock(threads_mutex_);
  --running_threads_;
  threads_done_.notify_all();
}

}  // namespace kiv::app

namespace kiv::core::json {

std::span<const FieldDef<app::UpdateStatus>> RecordTable<app::UpdateStatus>::fields() {
  // The table is static because the returned span only points to it. Notes is the one field not
  // marked required, matching its optional type.
  static const FieldDef<app::UpdateStatus> k[] = {
      field<&app::UpdateStatus::version>("version", kRequired),
      field<&app::UpdateStatus::download>("download", kRequired),
      field<&app::UpdateStatus::notes>("notes"),
      field<&app::UpdateStatus::ready>("ready", kRequired),
      field<&app::UpdateStatus::downloading>("downloading", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json
