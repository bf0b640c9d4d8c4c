/*
 * Keeps the record of a downloaded installer and decides whether it still counts. write_ready
 * stores a Ready as JSON; staged_update reads it back and checks the version, then the installer's
 * place, then the file itself, in that order because the expected place is built from the version.
 * Paths are compared as text, without asking the file system. file_sha256 stands apart and digests
 * a file block by block.
 */
#include "app/src/update/staging.h"

#include <cstdio>
#include <vector>

#include "app/src/online/digest.h"
#include "app/src/online/named_lock.h"
#include "app/src/online/version.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// The parts are views into the text that was split, so that text must outlive this.
struct Components {
  bool rooted = false;
  std::vector<std::string_view> parts;
  bool operator==(const Components&) const = default;
};

Components components(std::string_view text) {
  Components out;
  out.rooted = !text.empty() && (text.front() == '/' || text.front() == '\\');
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") out.parts.push_back(part);
    start = end + 1;
  }
  return out;
}

}  // namespace

// Goes through char8_t so that the bytes are taken as UTF-8; from plain char, Windows would read
// them in its own code page.
fs::path path_of_text(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

fs::path updates_folder(const fs::path& data_folder, const std::optional<std::string>& from) {
  if (from) return path_of_text(*from);
  return data_folder / "Updates";
}

fs::path installer_path(const fs::path& folder, std::string_view version) {
  return folder / ("Kiv-Keyboard-Setup-" + std::string(version) + ".exe");
}

fs::path partial_path(const fs::path& folder, std::string_view version) {
  return folder / ("Kiv-Keyboard-Setup-" + std::string(version) + ".part");
}

bool same_path(std::string_view a, std::string_view b) { return components(a) == components(b); }

std::string ready_json(const Ready& ready) { return core::json::write_text(ready); }

core::Result<Ready> read_ready(std::string_view text) { return core::json::read_text<Ready>(text); }

std::optional<Ready> staged_update(const fs::path& folder) {
  core::Result<std::string> text = core::read_text_file(folder / kReadyFile, core::kMaxUserFileBytes);
  if (!text) return std::nullopt;
  core::Result<Ready> ready = read_ready(*text);
  if (!ready || !is_valid_version(ready->version) || !is_newer_version(ready->version)) {
    return std::nullopt;
  }
  // The record cannot choose the file: the place is worked out anew from folder and version, and a
  // record naming another is dropped.
  if (!same_path(ready->installer, path_text(installer_path(folder, ready->version)))) {
    return std::nullopt;
  }
  std::error_code ec;
  if (!fs::is_regular_file(path_of_text(ready->installer), ec)) return std::nullopt;
  return std::move(ready).value();
}

core::Status write_ready(const fs::path& folder, const Ready& ready) {
  return core::replace_file(folder / kReadyFile, ready_json(ready));
}

std::optional<std::string> file_sha256(const fs::path& path) {
  // A folder opens for reading on Linux and then reads as nothing.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  // stdio rather than a stream, which cannot tell a read error from the end.
#ifdef _WIN32
  std::FILE* file = ::_wfopen(path.c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) return std::nullopt;
  Sha256 digest;
  std::vector<char> block(65536);
  size_t got = 0;
  // A count of zero can mean the end or a failure; ferror, asked before the file is closed, tells
  // which.
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
    digest.update(std::string_view(block.data(), got));
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return hex_lower(digest.finish());
}

}  // namespace kiv::app

namespace kiv::core::json {

// The order here is that of the members in the written JSON. notes is not marked required, so a
// record without it still reads.
std::span<const FieldDef<app::Ready>> RecordTable<app::Ready>::fields() {
  static const FieldDef<app::Ready> k[] = {
      field<&app::Ready::version>("version", kRequired),
      field<&app::Ready::notes>("notes"),
      field<&app::Ready::installer>("installer", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json
