/*
 * Takes a staged update to a started installer and reports how that went. run_install_step() opens
 * the requester's folder, derives the result file's name, takes the lock and calls install(),
 * whose steps each return an error text at the first failure. That optional text is both the
 * outcome and, through result_json(), the content of the result file.
 */
#include "app/src/modes/install_step.h"

#include <system_error>

#include "app/src/online/version.h"
#include "app/src/state/io_error_text.h"
#include "app/src/update/install_request.h"
#include "app/src/update/staging.h"
#include "app/src/update/update_manifest.h"
#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

using Failure = std::optional<std::string>;

std::string io_text(const std::error_code& ec) { return os_error_text(ec.value()); }

// Steps from the staged update to the started installer; none when the
// installer started.
Failure install(const InstallStepParts& parts, RequesterFolder& requester) {
  const std::optional<Ready> staged = staged_update(parts.updates_folder);
  if (!staged) return std::string(kNoStagedUpdateText);

  const std::optional<UpdateManifest> manifest = fetch_manifest_from(parts.web, parts.timeouts, parts.manifest_base);
  if (!manifest || manifest->version != staged->version || !is_newer_version(manifest->version)) {
    return std::string(kManifestChangedText);
  }
  if (!manifest->sha256 || !is_sha256_text(*manifest->sha256)) return std::string(kNoChecksumText);
  // Capital digits are allowed in the manifest, but the comparison with the digest below is exact.
  const std::string expected = core::ascii_lowercase(*manifest->sha256);

  // A bare file name has an empty parent, which would put "Updates" under the current directory.
  if (parts.program.empty() || parts.program.parent_path().empty()) return std::string(kNoProgramFolderText);
  const fs::path program_folder = parts.program.parent_path();
  std::error_code ec;
  fs::create_directories(program_folder / "Updates", ec);
  if (ec) return io_text(ec);
  // Both folders are resolved before they are compared, so an "Updates" that links elsewhere shows
  // a different parent and is refused.
  core::Result<fs::path> program = parts.files.canonical(program_folder);
  if (!program) return program.error().detail;
  core::Result<fs::path> staging = parts.files.canonical(program_folder / "Updates");
  if (!staging) return staging.error().detail;
  // A root directory is its own parent_path(), so it counts as having none and fails the check.
  const std::optional<fs::path> parent =
      staging->has_relative_path() ? std::optional(staging->parent_path()) : std::nullopt;
  if (check_staging_folder(parent, *program)) return std::string(kUnsafeStagingText);

  const fs::path copy = installer_path(*staging, staged->version);
  // symlink_status() does not follow links, so a link left under this name is itself removed, and
  // the copy cannot be written through it.
  if (fs::symlink_status(copy, ec).type() != fs::file_type::not_found && !ec) {
    fs::remove(copy, ec);
    if (ec) return io_text(ec);
  }
  const std::string installer = installer_path(parts.updates_folder, staged->version).filename().string();
  if (core::Status copied = requester.copy_out(installer, copy); !copied) return copied.error().detail;

  // Only the verified copy may stay, and only it runs.
  const std::optional<std::string> digest = file_sha256(copy);
  // The digest is taken from the copy, so later changes to the staged file have no effect on what
  // runs. A copy that cannot be read counts as a mismatch.
  if (!digest || *digest != expected) {
    fs::remove(copy, ec);
    return std::string(kChecksumFailedText);
  }
  const fs::path log = *staging / ("install-" + staged->version + ".log");
  if (core::Status started = parts.files.start(copy, installer_arguments(log)); !started) {
    return std::string(kInstallerStartPrefix) + started.error().detail;
  }
  return std::nullopt;
}

std::string result_json(const Failure& failure) {
  // Success is a bare null and failure a quoted string, so the reader can tell them apart even if
  // the text were "null".
  if (!failure) return "null";
  std::string text = "\"";
  core::json::append_escaped(text, *failure);
  text += '"';
  return text;
}

}  // namespace

bool check_staging_folder(const std::optional<fs::path>& a, const std::optional<fs::path>& b) {
  if (!a || !b) return a.has_value() != b.has_value();
  return *a != *b;
}

bool is_sha256_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::vector<std::string> installer_arguments(const fs::path& log) {
  return {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/LOG=" + path_text(log)};
}

InstallOutcome run_install_step(const InstallStepParts& parts) {
  InstallOutcome outcome;
  core::Result<std::unique_ptr<RequesterFolder>> requester = parts.files.open_requester_folder(parts.updates_folder);
  if (!requester) {
    outcome.failure = unsafe_updates_folder_text(requester.error());
    return outcome;
  }

  std::string request;
  if (core::Result<std::string> bytes = core::read_file_bytes(parts.updates_folder / kAfterUpdateFile)) {
    // A missing or malformed request leaves the id empty, and install_result_path() then decides
    // whether a result can be named.
    if (core::Result<AfterUpdate> after = read_after_update(*bytes)) request = after->request;
  }
  const std::optional<fs::path> result = install_result_path(parts.updates_folder, request);
  if (!result) {
    outcome.failure = "The install request has no valid id.";
    return outcome;
  }

  LockResult lock = parts.locks.acquire("Install", 0);
  // A lock that could not be had becomes a failure text too, so the requester still gets a result.
  outcome.failure = lock ? install(parts, **requester) : Failure(lock.message());
  // A success is written while the lock is still held, a failure after the
  // lock is given up.
  if (outcome.failure) lock.release();
  outcome.written = (*requester)->replace(result->filename().string(), result_json(outcome.failure)).ok();
  // After a failure this is the second release(), so release() must accept a lock that is no
  // longer held.
  lock.release();
  return outcome;
}

}  // namespace kiv::app
