#include "app/src/clipboard/folder_clipboard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "app/src/shell/runtime_folder.h"
#include "app/src/state/io_error_text.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::array<ClipFormat, 3> kFormats = {ClipFormat::kUnicodeText, ClipFormat::kPng, ClipFormat::kDibV5};

}  // namespace

FolderClipboard::FolderClipboard(fs::path folder, OpenRetries retries)
    : folder_(std::move(folder)), retries_(std::move(retries)) {}

FolderClipboard::~FolderClipboard() { close(); }

std::string_view FolderClipboard::file_name(ClipFormat format) {
  switch (format) {
    case ClipFormat::kUnicodeText: return "unicode-text";
    case ClipFormat::kPng: return "image.png";
    case ClipFormat::kDibV5: return "image.dibv5";
  }
  return "unknown";
}

bool FolderClipboard::open() {
  if (lock_fd_ >= 0) return true;
  if (folder_.empty()) return false;
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const int fd = ::open((folder_ / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool locked = retry_open(retries_, [fd] {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  });
  if (!locked) {
    ::close(fd);
    return false;
  }
  lock_fd_ = fd;
  return true;
}

void FolderClipboard::close() {
  if (lock_fd_ < 0) return;
  ::close(lock_fd_);  // gives the lock up
  lock_fd_ = -1;
}

core::Status FolderClipboard::empty() {
  for (const ClipFormat format : kFormats) {
    std::error_code ec;
    fs::remove(folder_ / file_name(format), ec);
    if (ec) return core::Error::io("Failed to empty the clipboard: " + os_error_text(ec.value()));
  }
  return {};
}

std::optional<std::u16string> FolderClipboard::text() {
  core::Result<std::string> bytes = core::read_file_bytes(folder_ / file_name(ClipFormat::kUnicodeText));
  if (!bytes) return std::nullopt;
  return utf16le_units(*bytes);
}

core::Status FolderClipboard::place(ClipFormat format, std::string_view bytes) {
  const core::Status written = core::replace_file(folder_ / file_name(format), bytes, core::Flush::kNoWait);
  if (!written) return core::Error::io("Could not write " + std::string(file_name(format)) + ": " +
                                       io_error_text(written.error()));
  return {};
}

std::shared_ptr<Clipboard> system_clipboard() {
  core::Result<fs::path> runtime = runtime_folder(core::process_environment());
  return std::make_shared<FolderClipboard>(runtime ? *runtime / "clipboard" : fs::path());
}

}  // namespace kiv::app
