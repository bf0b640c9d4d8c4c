// Remembered picks: for each roman letter core the user typed, the Bangla
// text last committed for it, kept in selections.json (one compact JSON
// object of strings).
//
// One Memory lives inside each engine and may be used from several threads;
// one mutex guards the map and is held only for map operations, never across
// file input or output. Several processes keep their own Memory over the same
// file. A save writes the whole map, but when the file no longer holds what
// this Memory last read or wrote there, another writer has replaced it (the
// companion program's clear writes "{}"): the save then starts from the
// file's current picks and adds only the picks made here since the last
// save, so a clear elsewhere is never undone and another engine's picks are
// not lost. The file follows the user-file rules (user_file.h): one that
// does not parse is set aside before it is replaced, one that cannot be read
// is left alone and the picks made meanwhile wait for the next save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/src/platform/file_store.h"
#include "core/src/platform/user_file.h"

namespace kiv::core {

class Memory {
 public:
  using Map = std::unordered_map<std::string, std::string>;

  // Reads the picks file when there is one; a missing, unreadable or invalid
  // file gives an empty map. Nothing is reported.
  static Memory load(std::optional<std::filesystem::path> path,
                     std::shared_ptr<const FileStore> files = posix_file_store());
  Memory(std::optional<std::filesystem::path> path, std::shared_ptr<const FileStore> files);

  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // The pick stored for exactly this roman key (case kept), or none.
  std::optional<std::string> get(std::string_view roman) const;
  // Stores the pair, replacing an earlier value, then saves the picks file.
  void remember(std::string_view roman, std::string_view bangla);
  // Forgets every pick and writes "{}".
  void clear();
  uint64_t count() const;

  const std::optional<UserFile>& file() const { return file_; }
  std::optional<std::filesystem::path> path() const {
    return file_ ? std::optional(file_->path()) : std::nullopt;
  }

 private:
  void save();

  const std::optional<UserFile> file_;
  mutable std::mutex mutex_;
  Map map_;
  // Picks made here since the last save began.
  Map pending_;
  // The file's text as this Memory last read or wrote it; none when the
  // file was missing, "" when it did not read.
  std::optional<std::string> synced_;
  bool synced_ok_ = false;  // synced_ parses, so a file still holding it is not parsed again
  // Set by clear until a save succeeds: the next save writes this map as it
  // is, without taking in the file's picks.
  bool replace_whole_ = false;
  // Counts clears, so that a save begun before a clear neither keeps its
  // picks for later nor ends the clear's whole replace.
  uint64_t clears_ = 0;
  // One save at a time per Memory: a save asked for while another is being
  // written is folded into a further round of the running one.
  bool saving_ = false;
  bool save_again_ = false;
};

// The compact form of a picks map: {"key":"value",...} without spaces.
std::string write_picks(const Memory::Map& map);

}  // namespace kiv::core
