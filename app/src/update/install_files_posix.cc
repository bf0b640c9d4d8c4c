// Linux: the requester's folder is held open once it has passed its
// checks, and the installer's copy and the result are made relative to
// that descriptor, so swapping the folder for a link afterwards changes
// nothing. The installer is started through the system tool runner.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "app/src/update/install_files.h"
#include "app/src/update/posix_write.h"
#include "app/src/state/io_error_text.h"
#include "app/src/system/system_tools.h"
#include "core/src/base/os.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyChunk = 8192;

core::Error io_error(int code) { return core::Error::io(os_error_text(code)); }

// Sole owner of a descriptor: copying is deleted so that it is closed once, and every early return
// below closes it through the destructor. A negative number means that nothing is held.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now; the error of close itself (a write the disk refused late).
  int close() {
    // The member is set to -1 before closing, so the destructor does not close the number a second
    // time, when another file may already have been given it.
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

class PosixRequesterFolder final : public RequesterFolder {
 public:
  explicit PosixRequesterFolder(int fd) : fd_(fd) {}

  core::Status copy_out(std::string_view name, const fs::path& target) override {
    const std::string file(name);
    // O_NOFOLLOW makes a link under this name fail to open. O_NONBLOCK keeps the open from hanging
    // on a named pipe that has no writer, so that the check below gets to refuse it.
    Fd source(::openat(fd_.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0) return io_error(errno);
    struct stat st {};
    // The check asks the open descriptor, not the name, so the file judged here is the file read
    // below even if the name is changed meanwhile.
    if (::fstat(source.get(), &st) != 0) return io_error(errno);
    if (!S_ISREG(st.st_mode)) return core::Error::io("The staged installer is not a regular file.");
    // O_EXCL fails with EEXIST when the target is already there. Mode 0700 lets only the owner
    // read, change or run the copy.
    Fd copy(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (copy.get() < 0) return io_error(errno);
    char buffer[kCopyChunk];
    for (;;) {
      const ssize_t n = ::read(source.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return io_error(errno);
      if (n == 0) break;
      if (!write_all(copy.get(), std::string_view(buffer, static_cast<size_t>(n)))) return io_error(errno);
    }
    if (const int failed = copy.close(); failed != 0) return io_error(failed);
    return {};
  }

  core::Status replace(std::string_view name, std::string_view bytes) override {
    // Shared by all folders of the process, so no two calls in it try the same name. For "r.json"
    // in process 42 the first name is ".r.json.42-0.tmp", and after a clash ".r.json.42-1.tmp".
    static std::atomic<unsigned> counter{0};
    const std::string target(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string temporary = "." + target + "." + std::to_string(core::os::process_id()) + "-" +
                                    std::to_string(counter.fetch_add(1)) + ".tmp";
      Fd file(::openat(fd_.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
      if (file.get() < 0) {
        if (errno == EEXIST) continue;  // planted, or another run's: take another name
        return io_error(errno);
      }
      int failed = write_all(file.get(), bytes) ? 0 : errno;
      // The file is closed whether or not the write succeeded, but the write's error, being the
      // earlier one, is the one kept.
      if (const int closed = file.close(); failed == 0) failed = closed;
      // The rename comes only after a clean write and close, and stays within one folder, so a
      // reader sees either the old content or all of the new.
      if (failed == 0 && ::renameat(fd_.get(), temporary.c_str(), fd_.get(), target.c_str()) != 0) failed = errno;
      // The error was saved in failed, so the clean-up below may change errno without losing the
      // cause.
      if (failed != 0) {
        ::unlinkat(fd_.get(), temporary.c_str(), 0);
        return io_error(failed);
      }
      return {};
    }
    return io_error(EEXIST);
  }

 private:
  Fd fd_;
};

class PosixInstallFiles final : public InstallFiles {
 public:
  core::Result<std::unique_ptr<RequesterFolder>> open_requester_folder(const fs::path& folder) override {
    struct stat before {};
    // lstat describes a link itself, where stat would describe the folder behind it and hide the
    // link.
    if (::lstat(folder.c_str(), &before) != 0) return io_error(errno);
    if (S_ISLNK(before.st_mode)) return core::Error::access_denied(folder.string() + " is a link");
    if (!S_ISDIR(before.st_mode)) return core::Error::invalid(folder.string() + " is not a folder");
    core::Result<fs::path> resolved = canonical(folder);
    if (!resolved) return resolved.take_error();
    // The spelling must match as well: "/u/x/../Updates" resolves to "/u/Updates" and is refused,
    // and so is a path with a link in one of its parents.
    if (*resolved != folder) return core::Error::access_denied(folder.string() + " is not a canonical path");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return io_error(errno);
    // The descriptor gets its owner before the next check, so the error returns below close it.
    auto held = std::make_unique<PosixRequesterFolder>(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return io_error(errno);
    // The folder that was checked, not one put in its place meanwhile.
    if (opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
      return core::Error::access_denied(folder.string() + " changed while it was checked");
    }
    return std::unique_ptr<RequesterFolder>(std::move(held));
  }

  core::Result<fs::path> canonical(const fs::path& path) override {
    std::error_code ec;
    // fs::canonical needs the path to exist; a missing one comes back as an I/O error.
    fs::path resolved = fs::canonical(path, ec);
    if (ec) return core::Error::io(os_error_text(ec.value()));
    return resolved;
  }

  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    return runner_->start(program, args);
  }

 private:
  std::unique_ptr<ToolRunner> runner_ = system_tool_runner();
};

}  // namespace

std::unique_ptr<InstallFiles> system_install_files() { return std::make_unique<PosixInstallFiles>(); }

}  // namespace kiv::app
