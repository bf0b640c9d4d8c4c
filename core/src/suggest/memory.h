// Remembered picks: for each roman letter core the user typed, the Bangla
// text last committed for it, kept in selections.json (one compact JSON
// object of strings).
//
// One Memory lives inside each engine and may be used from several threads;
// one mutex guards the map and is held only for map operations and copies,
// never across file input or output. A pick marks the file for the folder's
// writer (folder_writer.h), whose thread saves it; the typing thread never
// waits for the disk. Several processes keep their own Memory over the same
// file. A save runs under the folder lock and writes the whole map, but when
// the file no longer holds what this Memory last read or wrote there,
// another writer has replaced it (another process's picks, or the companion
// program's clear, which writes "{}"): the save then starts from the file's
// current picks and adds only the picks made here since the last save, so a
// clear elsewhere is never undone and another engine's picks are not lost.
// The file follows the user-file rules (user_file.h): one that does not
// parse is set aside before it is replaced, one that cannot be read is left
// alone and the picks made meanwhile wait for the next save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/src/platform/file_store.h"
#include "core/src/platform/folder_writer.h"
#include "core/src/platform/user_file.h"

namespace kiv::core {

class Memory {
 public:
  using Map = std::unordered_map<std::string, std::string>;

  // Reads the picks file when there is one; a missing, unreadable or invalid
  // file gives an empty map. Nothing is reported. `writer` saves it; without
  // one, the Memory starts a writer of its own for the file's folder.
  static Memory load(std::optional<std::filesystem::path> path,
                     std::shared_ptr<const FileStore> files = posix_file_store(),
                     std::shared_ptr<FolderWriter> writer = nullptr);
  Memory(std::optional<std::filesystem::path> path, std::shared_ptr<const FileStore> files,
         std::shared_ptr<FolderWriter> writer);

  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // The pick stored for exactly this roman key (case kept), or none.
  std::optional<std::string> get(std::string_view roman) const;
  // Stores the pair, replacing an earlier value, and has the picks file
  // saved.
  void remember(std::string_view roman, std::string_view bangla);
  // Forgets every pick and writes "{}" (it waits for the write).
  void clear();
  uint64_t count() const;
  // Waits until every pick made so far is written (or its save failed).
  void flush();

  const std::optional<UserFile>& file() const { return file_; }
  std::optional<std::filesystem::path> path() const {
    return file_ ? std::optional(file_->path()) : std::nullopt;
  }

 private:
  // The folder writer's save: reads the file, merges and replaces it.
  void save();

  const std::optional<UserFile> file_;
  mutable std::mutex mutex_;  // map_, pending_, replace_whole_, clears_
  Map map_;
  // Picks made here since the last save began.
  Map pending_;
  // Set by clear until a save succeeds: the next save writes this map as it
  // is, without taking in the file's picks.
  bool replace_whole_ = false;
  // Counts clears, so that a save begun before a clear neither keeps its
  // picks for later nor ends the clear's whole replace.
  uint64_t clears_ = 0;
  // Only the save touches these (the writer runs one save at a time): the
  // file's text as this Memory last read or wrote it, none when the file
  // was missing, "" when it did not read; and whether it parses, so that a
  // file still holding it is not parsed again.
  std::optional<std::string> synced_;
  bool synced_ok_ = false;
  // Last, so that it goes (writing what waits) before the state it saves.
  FolderWriter::Slot slot_;
};

// The compact form of a picks map: {"key":"value",...} without spaces.
std::string write_picks(const Memory::Map& map);

}  // namespace kiv::core
