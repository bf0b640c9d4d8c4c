// The elevated install step ("--install-update" "--from" FOLDER): started
// with administrator rights by the user's install request, it takes only
// the request id and the staged installer from the user's updates folder
// and checks everything else itself. It reads the published manifest again
// from the built-in site address (never from KIV_SITE), requires the staged
// version to be that manifest's, copies the installer into "Updates" of
// the program's own folder (which must lie directly inside it once every
// link is resolved), runs the copy only when its SHA-256 equals the
// manifest's, and reports to the waiting requester in
// install-result-<request>.json: null when the installer started, else the
// error text.
//
// One straight run on the main thread under the machine-wide lock
// "Install" (one try), released before the result of a failure is written
// and after the result of a success. An updates folder that is a link or
// not its own canonical path, and a request id that is not a UUID, leave no
// trace at all: the requester then runs into its own time-out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/update/install_files.h"
#include "app/src/online/named_lock.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "core/src/base/result.h"

namespace kiv::app {

inline constexpr std::string_view kNoStagedUpdateText = "No valid staged update exists.";
inline constexpr std::string_view kManifestChangedText =
    "The published update changed or is unavailable. Check again.";
inline constexpr std::string_view kNoChecksumText = "The release has no valid checksum.";
inline constexpr std::string_view kNoProgramFolderText = "Missing installed application folder.";
inline constexpr std::string_view kUnsafeStagingText = "The installer staging folder is unsafe.";
inline constexpr std::string_view kChecksumFailedText =
    "Update checksum verification failed. Nothing was installed.";
inline constexpr std::string_view kInstallerStartPrefix = "The installer could not start: ";

struct InstallStepParts {
  NamedLocks& locks;
  WebClient& web;
  const Timeouts& timeouts;
  InstallFiles& files;
  // The built-in site base in the program; a loopback one in tests.
  std::string manifest_base;
  // The folder after "--from", else the user's own updates folder.
  std::filesystem::path updates_folder;
  // The running executable; empty when the system cannot tell it.
  std::filesystem::path program;
};

// True when the two paths differ: two absent ones are equal, an absent
// and a present one differ, present ones are compared component by
// component.
bool check_staging_folder(const std::optional<std::filesystem::path>& a,
                          const std::optional<std::filesystem::path>& b);

// Whether the text is 64 hexadecimal digits, in either case.
bool is_sha256_text(std::string_view text);

// The installer's arguments: silent, no message boxes, no restart, and its
// log in the staging folder.
std::vector<std::string> installer_arguments(const std::filesystem::path& log);

// The step's outcome, as written to the result file; the process ends
// with status 0 whatever it is.
struct InstallOutcome {
  bool written = false;                // a result file was written
  std::optional<std::string> failure;  // none: the installer started
};

InstallOutcome run_install_step(const InstallStepParts& parts);

}  // namespace kiv::app
