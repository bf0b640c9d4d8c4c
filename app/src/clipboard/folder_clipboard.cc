/*
 * Keeps a clipboard in a folder, one file per format, with a file lock standing for the open
 * clipboard. The lock's descriptor is the only state that changes: open() sets it once the lock is
 * held, and close() or the destructor gives it up. Emptying, reading and placing do not take the
 * lock themselves, so callers must open first.
 */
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

// file_name() picks from this list by index and empty() removes each entry, so the order matters.
// The lock file is left out on purpose: if it were removed while held, another process could
// create and lock a new one.
constexpr std::array<std::string_view, 3> kFiles = {"unicode-text", "image.png", "image.dibv5"};

}  // namespace

FolderClipboard::FolderClipboard(fs::path folder, core::OpenRetries retries)
    : folder_(std::move(folder)), retries_(std::move(retries)) {}

FolderClipboard::~FolderClipboard() { close(); }

std::optional<std::string_view> FolderClipboard::file_name(const core::ClipboardFormat& format) {
  if (format == core::kUnicodeTextFormat) return kFiles[0];
  if (format == core::kPngFormat) return kFiles[1];
  if (format == core::kDibV5Format) return kFiles[2];
  return std::nullopt;
}

bool FolderClipboard::open() {
  // Opening twice succeeds but is not counted, so a single close() gives the lock up.
  if (lock_fd_ >= 0) return true;
  // system_clipboard() passes an empty path when there is no runtime folder, and this turns it
  // into a clipboard that does not open.
  if (folder_.empty()) return false;
  // Makes one level only, so the parent folder must exist.
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // O_CLOEXEC keeps the descriptor out of programs started later, which could otherwise hold the
  // lock after it is closed here.
  const int fd = ::open((folder_ / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool locked = core::retry_open(retries_, [fd] {
    // An interrupted call is repeated at once. Any other failure, such as a lock held elsewhere,
    // ends this attempt, and retry_open decides whether to make another.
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
  for (const std::string_view file : kFiles) {
    std::error_code ec;
    // A missing file is not an error here, so emptying an empty clipboard succeeds. A real failure
    // stops the loop with the earlier files already gone.
    fs::remove(folder_ / file, ec);
    if (ec) return core::Error::io("Failed to empty the clipboard: " + os_error_text(ec.value()));
  }
  return {};
}

std::optional<std::u16string> FolderClipboard::text() {
  // The name can be dereferenced unchecked because file_name() has one for the text format. A file
  // that cannot be read counts as no text.
  core::Result<std::string> bytes = core::read_file_bytes(folder_ / *file_name(core::kUnicodeTextFormat));
  if (!bytes) return std::nullopt;
  return core::utf16le_units(*bytes);
}

core::Status FolderClipboard::place(const core::ClipboardFormat& format, std::string_view bytes) {
  const std::optional<std::string_view> file = file_name(format);
  if (!file) return core::Error::invalid("The clipboard folder holds no " + format.label() + " format.");
  const core::Status written = core::replace_file(folder_ / *file, bytes, core::Flush::kNoWait);
  if (!written) return core::Error::io("Could not write " + std::string(*file) + ": " + io_error_text(written.error()));
  return {};
}

std::shared_ptr<core::Clipboard> system_clipboard() {
  core::Result<fs::path> runtime = runtime_folder(core::process_environment());
  return std::make_shared<FolderClipboard>(runtime ? *runtime / "clipboard" : fs::path());
}

}  // namespace kiv::app
