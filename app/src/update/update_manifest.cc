/*
 * Fetches the JSON document that describes the newest release and turns it into a manifest, or
 * into nothing. The fetch hands the reply body to the reader, which looks up each key through one
 * helper that notices duplicates, so a doubled key is refused instead of one of its values being
 * picked. The helpers for texts differ only in how they treat an absent or wrongly typed member.
 */
#include "app/src/update/update_manifest.h"

#include "app/src/online/version.h"
#include "core/src/base/json.h"
#include "core/src/base/utf.h"

namespace kiv::app {
namespace {

using core::json::Value;

// The member `key`, or null when it is absent; false when it is given twice.
bool find_once(const Value& object, std::string_view key, const Value*& found) {
  found = nullptr;
  for (const auto& [name, member] : object.members) {
    if (name != key) continue;
    // A second match ends the search with false, whatever the two values are; a key not found
    // returns true with found still null, so callers test both.
    if (found != nullptr) return false;
    found = &member;
  }
  return true;
}

// An optional text: absent, null or another type all count as absent.
bool optional_text(const Value& object, std::string_view key, std::optional<std::string>& out) {
  const Value* member = nullptr;
  if (!find_once(object, key, member)) return false;
  // A member that is not a string leaves out untouched, so the field stays empty and the manifest
  // still reads.
  if (member != nullptr && member->is_string()) out = member->string;
  return true;
}

bool required_text(const Value& object, std::string_view key, std::string& out) {
  const Value* member = nullptr;
  if (!find_once(object, key, member) || member == nullptr || !member->is_string()) return false;
  out = member->string;
  return true;
}

}  // namespace

std::optional<UpdateManifest> read_update_manifest(std::string_view body) {
  core::Result<Value> parsed = core::json::parse(body);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Value* windows = nullptr;
  if (!find_once(*parsed, "windows", windows) || windows == nullptr || !windows->is_object()) {
    return std::nullopt;
  }
  UpdateManifest manifest;
  if (!required_text(*windows, "version", manifest.version) || !is_valid_version(manifest.version) ||
      !required_text(*windows, "download", manifest.download) ||
      !optional_text(*parsed, "notes", manifest.notes) ||
      !optional_text(*windows, "file", manifest.file) ||
      !optional_text(*windows, "sha256", manifest.sha256)) {
    return std::nullopt;
  }
  // The updater compares digests as plain strings, so "ABCdef" has to become "abcdef" here to
  // match a computed one.
  if (manifest.sha256) *manifest.sha256 = core::ascii_lowercase(*manifest.sha256);
  return manifest;
}

std::optional<UpdateManifest> fetch_manifest_from(WebClient& web, const Timeouts& timeouts,
                                                  std::string_view base) {
  WebRequest request;
  request.address = std::string(base) + std::string(kManifestPath);
  request.timeout = timeouts.manifest;
  const WebReply reply = fetch(web, request);
  if (!reply.outcome.is_reply()) return std::nullopt;
  return read_update_manifest(reply.body);
}

}  // namespace kiv::app
