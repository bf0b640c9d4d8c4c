// Whole-file reads and the one way user files are replaced: write a
// temporary sibling, then rename it over the target. A file that exists but
// does not parse is set aside (renamed) before anything replaces it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "core/src/base/result.h"

namespace kiv::core {

// Paths from and to UTF-8 text. std::filesystem's own conversions from and
// to std::string use the ANSI code page on Windows, which loses every
// Bangla name.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// The error of a failed system call on `path` (an errno code, see os.h):
// Missing for ENOENT and ENOTDIR, AccessDenied for EACCES and EPERM,
// Invalid for EFBIG (too large to be what it should be), Io for the rest.
Error file_error(const std::filesystem::path& path, int err);

// No user file comes near this size; a larger one is damaged, and reading
// it whole would cost the host its memory.
inline constexpr std::uint64_t kMaxUserFileBytes = 16u << 20;
inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// Reads a whole regular file of at most `max_bytes` and checks that it is
// UTF-8. Never waits on a FIFO or a device in the file's place. Fails
// Missing (no such file or folder), AccessDenied, NotUtf8, Invalid (larger
// than `max_bytes`) or Io (a folder, a special file, a read error); the
// detail is the path, with what is wrong for Invalid and Io.
Result<std::string> read_text_file(const std::filesystem::path& path,
                                   std::uint64_t max_bytes = kNoSizeLimit);
// A read failure of read_text_file or read_file_bytes as a clause for a
// message: "PATH: the file does not exist", "PATH: the file is not UTF-8 text",
// "PATH: access is denied", or the detail of any other failure.
std::string describe_file_error(const Error& error);
// Reads a whole file as raw bytes (binary data): the same failures as
// read_text_file, never NotUtf8.
Result<std::string> read_file_bytes(const std::filesystem::path& path,
                                    std::uint64_t max_bytes = kNoSizeLimit);

// The temporary sibling of `target`: "<name>.<pid>.<counter>.tmp" in the same
// folder, with one process-wide counter starting at 0. Touches no file.
std::filesystem::path temp_path_for(const std::filesystem::path& target);

// Whether replace_file waits for the new content to reach the disk before
// the rename. Either way a reader sees the old file or the new one, never a
// mix; without the wait a power cut can lose the newest version. Files
// rewritten at every committed word (statistics, remembered picks) skip the
// wait, which costs milliseconds on the typing thread.
enum class Flush { kToDisk, kNoWait };

// Creates the target's folder when missing (open to the user alone on
// POSIX), writes `content` to the temporary sibling and renames it over the
// target. What the user set on the file stays: a symbolic link keeps
// pointing where it did (its final target is replaced), and the old file's
// permission bits pass to the new one; a new file is the user's alone. On
// failure the target is untouched and the temporary file removed.
Status replace_file(const std::filesystem::path& target, std::string_view content,
                    Flush flush = Flush::kToDisk);

// Renames a file that does not parse to "<name>.bad-<YYYYmmdd-HHMMSS>[-n]"
// beside it, the local time of `now`, so that a later replace does not
// destroy what it held. Through a symbolic link the file it leads to is
// moved, and the link kept. Gives the new path.
Result<std::filesystem::path> set_aside(const std::filesystem::path& path,
                                        std::chrono::system_clock::time_point now);

// Removes the temporary siblings ("<name>.<pid>.<n>.tmp") in `folder` whose
// process is no longer running: a process killed between writing and
// renaming leaves one behind. Gives how many were removed.
int remove_stale_temp_files(const std::filesystem::path& folder);

}  // namespace kiv::core
