// The Linux stand-in for the system clipboard: a folder (normally
// "clipboard" in the user's runtime folder) with one file per format, held
// under flock on its ".lock" file while open. Another process (or another
// handle in this one) that holds the lock keeps it from opening, as another
// program holding the Windows clipboard does.
//
// Files: "unicode-text" (UTF-16LE units ending in a NUL), "image.png" and
// "image.dibv5" (the two picture forms as placed); each is replaced whole
// through a temporary sibling. It holds only the formats the companion
// places; another is refused. Owned by AppState, used under its clipboard
// lock.
#pragma once

#include <filesystem>
#include <optional>

#include "app/src/clipboard/clipboard.h"

namespace kiv::app {

class FolderClipboard final : public core::Clipboard {
 public:
  explicit FolderClipboard(std::filesystem::path folder, core::OpenRetries retries = {});
  ~FolderClipboard() override;
  FolderClipboard(const FolderClipboard&) = delete;
  FolderClipboard& operator=(const FolderClipboard&) = delete;

  // Creates the folder (mode 0700) when missing.
  bool open() override;
  void close() override;
  core::Status empty() override;
  std::optional<std::u16string> text() override;
  core::Status place(const core::ClipboardFormat& format, std::string_view bytes) override;

  // The file that holds a format; none for a format it does not hold.
  static std::optional<std::string_view> file_name(const core::ClipboardFormat& format);

 private:
  const std::filesystem::path folder_;
  const core::OpenRetries retries_;
  int lock_fd_ = -1;
};

}  // namespace kiv::app
