// The update manifest: the small document in which the maker publishes the
// newest release, read into an UpdateManifest or into nothing when anything
// about it is wrong. The update check and the tray updater read it from the
// site base (KIV_SITE or the built-in address); the elevated install step
// reads it again from the built-in address only, which is why the base is
// an argument.
//
// Pure values and blocking calls without state of their own: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"

namespace kiv::app {

inline constexpr std::string_view kManifestPath = "/kiv-keyboard/latest.json";

struct UpdateManifest {
  std::string version;   // a valid version text, as sent
  std::string download;  // the page for a download by hand
  std::optional<std::string> notes;   // the top-level notes
  std::optional<std::string> file;    // the installer's whole address
  std::optional<std::string> sha256;  // the installer's digest, lower-cased

  bool operator==(const UpdateManifest&) const = default;
};

// The manifest in a reply body: one JSON object with only white space
// around it, holding the object `windows` with a valid `version` and a
// `download` text. `notes` is read beside `windows`, never inside it; an
// optional key that is null or not a text counts as absent; a key read
// here given twice makes the document unusable. Nothing else is checked
// (the digest's form is the installer's verifier's affair).
std::optional<UpdateManifest> read_update_manifest(std::string_view body);

// One GET of base + "/kiv-keyboard/latest.json" (joined as it stands) with
// the manifest time-out; nothing on a transport failure, an error status or
// a body that does not read. Blocks for up to the time-out.
std::optional<UpdateManifest> fetch_manifest_from(WebClient& web, const Timeouts& timeouts,
                                                  std::string_view base);

}  // namespace kiv::app
