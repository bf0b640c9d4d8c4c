// The updates folder and what is staged in it: the verified installer of a
// release and ready.json, the record that names it. Readers take nothing on
// trust: a staged update counts only while its version is valid and newer
// than this program, its installer lies exactly where the download puts it
// and is a regular file.
//
// Plain functions without locks of their own (the download holds its locks
// around them); any thread. ready.json is replaced through a temporary
// sibling, so a reader sees the old record or the new one.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/src/base/json_fields.h"
#include "core/src/base/result.h"

namespace kiv::app {

inline constexpr std::string_view kReadyFile = "ready.json";

// ready.json: the last verified download.
struct Ready {
  std::string version;
  std::optional<std::string> notes;  // written as null when absent
  std::string installer;             // the installer's full path, as text

  bool operator==(const Ready&) const = default;
};

// The folder after "--from" when the elevated install step was started
// with one, else "Updates" in the data folder. Creates nothing.
std::filesystem::path updates_folder(const std::filesystem::path& data_folder,
                                     const std::optional<std::string>& from);

// "Kiv-Keyboard-Setup-" + version + ".exe" in the folder, and the same name
// with ".part" for the download in progress.
std::filesystem::path installer_path(const std::filesystem::path& folder, std::string_view version);
std::filesystem::path partial_path(const std::filesystem::path& folder, std::string_view version);

// Whether two path texts name the same path component by component: "/"
// and "\" both separate, repeated separators and "." components do not
// count, and whether the path starts at a root does.
bool same_path(std::string_view a, std::string_view b);

// A path written as UTF-8 text (ready.json's `installer`, "--from").
std::filesystem::path path_of_text(std::string_view text);

// ready.json as compact JSON: version, notes, installer.
std::string ready_json(const Ready& ready);
// One JSON value with only white space after it; other members ignored, a
// member given twice or of another type, or a missing one, refused.
core::Result<Ready> read_ready(std::string_view text);

// The staged update, by the rules above; nothing when ready.json is
// missing, unreadable or unusable, or any rule fails. Changes nothing.
std::optional<Ready> staged_update(const std::filesystem::path& folder);

// Replaces ready.json of the folder through a temporary sibling.
core::Status write_ready(const std::filesystem::path& folder, const Ready& ready);

// The SHA-256 of the file's whole content as 64 lower-case hex digits,
// read in 64 KiB blocks; nothing when it cannot be opened or read.
std::optional<std::string> file_sha256(const std::filesystem::path& path);

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::Ready> {
  static constexpr std::string_view kName = "Ready";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<kiv::app::Ready>> fields();
};
