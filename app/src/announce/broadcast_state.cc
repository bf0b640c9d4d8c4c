/*
 * Keeps the announcement state in a JSON file and answers from it. Loading always yields a state:
 * damaged content is moved out of the way first, so the next save cannot overwrite it. Saving
 * writes a temporary file and renames it over the old one. The functions take no lock themselves;
 * callers hold one from load to save, or one save could undo another's change.
 */
#include "app/src/announce/broadcast_state.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"

namespace kiv::core::json {

// No key is required, so a file with only "dismissed" reads and the rest keep their defaults. The
// order also fixes the array form: [null,0,[],["y"]] sets dismissed to y.
std::span<const FieldDef<app::BroadcastState>> RecordTable<app::BroadcastState>::fields() {
  using app::BroadcastState;
  static const FieldDef<BroadcastState> k[] = {
      field<&BroadcastState::cached>("cached"),
      field<&BroadcastState::fetched_at>("fetchedAt"),
      field<&BroadcastState::notified>("notified"),
      field<&BroadcastState::dismissed>("dismissed"),
  };
  return k;
}

}  // namespace kiv::core::json

namespace kiv::app {

namespace fs = std::filesystem;

fs::path broadcasts_path(const fs::path& data_folder) { return data_folder / "broadcasts.json"; }

BroadcastState load_broadcast_state(const fs::path& data_folder, core::WallTime now) {
  const fs::path path = broadcasts_path(data_folder);
  core::Result<std::string> text = core::read_text_file(path, core::kMaxUserFileBytes);
  if (!text) {
    // A missing or unreadable file holds nothing to keep; one that is no
    // text or far too long is damaged like one that does not parse.
    const core::ErrorCode code = text.error().code;
    // Other errors leave the file where it is.
    if (code == core::ErrorCode::NotUtf8 || code == core::ErrorCode::Invalid) (void)core::set_aside(path, now);
    return {};
  }
  core::Result<BroadcastState> state = core::json::read_text<BroadcastState>(*text);
  if (!state) {
    (void)core::set_aside(path, now);
    return {};
  }
  return std::move(state).value();
}

core::Status rename_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return core::Error::io("could not replace " + to.string() + ": " + ec.message());
  return {};
}

core::Status save_broadcast_state(const fs::path& data_folder, const BroadcastState& state,
                                  RenameFile rename) {
  // The user folder is private: made as the engine makes it.
  if (core::os::create_folders(data_folder) != 0) {
    return core::Error::io("could not create " + data_folder.string());
  }
  const std::string text = core::json::write_text(state);
  // In the same folder as the target, so the rename does not cross volumes.
  const fs::path temp = data_folder / "broadcasts.tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the test because buffered bytes may fail only when flushed, and before the
    // rename because Windows can refuse to move an open file.
    out.close();
    if (!out) return core::Error::io("could not write " + temp.string());
  }
  return rename(temp, broadcasts_path(data_folder));
}

std::optional<Broadcast> cached_broadcast(const BroadcastState& state, int64_t now) {
  // A time ahead of now, as after the clock is set back, counts as stale; otherwise the negative
  // age would pass as fresh.
  if (state.fetched_at > now || now - state.fetched_at > kFreshFor) return std::nullopt;
  if (!state.cached || !broadcast_is_valid(*state.cached, now)) return std::nullopt;
  return state.cached;
}

std::optional<Broadcast> current_broadcast(const BroadcastState& state, int64_t now) {
  std::optional<Broadcast> cached = cached_broadcast(state, now);
  if (cached && std::find(state.dismissed.begin(), state.dismissed.end(), cached->id) != state.dismissed.end()) {
    return std::nullopt;
  }
  return cached;
}

void remember_id(std::vector<std::string>& list, const std::string& id) {
  // Removed first, so a repeated id becomes the newest instead of appearing twice.
  std::erase(list, id);
  list.push_back(id);
  // Cuts from the front: 101 ids lose one, and a file that held 150 comes down to the newest 100.
  if (list.size() > kRememberedIds) list.erase(list.begin(), list.end() - kRememberedIds);
}

}  // namespace kiv::app
