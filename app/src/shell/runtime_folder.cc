/*
 * Makes the per-user folder and writes files into it. runtime_folder() accepts the environment's
 * folder once it exists and sends only the fallback through private_folder(), which checks after
 * the mkdir, so a folder found there meets the same rules as a new one.
 */
#include "app/src/shell/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

core::Error folder_error(const fs::path& folder, std::string_view why) {
  return core::Error::io("The runtime folder " + folder.string() + " can't be used: " + std::string(why));
}

}  // namespace

core::Result<fs::path> runtime_folder(const core::EnvLookup& env) {
  if (std::optional<fs::path> dir = core::absolute_env_path(env, "XDG_RUNTIME_DIR")) {
    if (::mkdir(dir->c_str(), 0700) != 0 && errno != EEXIST) {
      return folder_error(*dir, std::strerror(errno));
    }
    return *dir;
  }
  const fs::path base = core::absolute_env_path(env, "TMPDIR").value_or("/tmp");
  const fs::path dir = base / ("kiv-" + std::to_string(::getuid()));
  if (core::Status checked = private_folder(dir); !checked) return checked.error();
  return dir;
}

core::Status private_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder_error(folder, std::strerror(errno));
  struct stat st {};
  // lstat looks at the name itself, so a link to a folder shows as a link and fails the next test.
  if (::lstat(folder.c_str(), &st) != 0) return folder_error(folder, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return folder_error(folder, "it is not a folder");
  // The owner of what this process makes.
  if (st.st_uid != ::geteuid()) return folder_error(folder, "it belongs to another user");
  // 077 covers the group and other bits: 0700 leaves 0, while 0755 leaves 055 and is refused.
  if ((st.st_mode & 077) != 0) return folder_error(folder, "other users may open it");
  return {};
}

core::Result<fs::path> write_private_file(const fs::path& folder, const std::string& name, std::string_view text) {
  const fs::path path = folder / name;
  ::unlink(path.c_str());
  // O_EXCL fails if the name is taken again after the unlink, so the text goes only into a file
  // made here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return core::Error::io(path.string() + ": " + std::strerror(errno));
  size_t written = 0;
  // One write may take only part: if 4 of 10 bytes go, the next starts at offset 4 with 6 left.
  // Empty text leaves an empty file.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return core::Error::io(path.string() + ": " + std::strerror(errno));
    }
    written += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

}  // namespace kiv::app
