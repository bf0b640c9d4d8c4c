// What the window shell asks of the desktop for the page's shell
// operations: dialogs, notifications and opening addresses. Each has a
// Linux implementation (linux_desktop.h) and a scripted fake for tests and
// the page host (scripted_desktop.h).
//
// Calls come from the thread that serves the page's request and may block
// until the person answers; implementations are safe to call from several
// threads. Owned by whoever builds the shell, outliving it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::app {

struct FileFilter {
  std::string name;                     // "PNG image"
  std::vector<std::string> extensions;  // without the dot: "png"
};

struct MessageBox {
  std::string title;
  std::string message;
  std::string kind = "info";  // "info", "warning" or "error"
  std::string ok_label = "OK";
  std::optional<std::string> cancel_label;  // a second button when given
};

struct FileDialog {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // True when the OK button was pressed; false for the other button or a
  // closed box.
  virtual core::Result<bool> message(const MessageBox& box) = 0;
  // The chosen path, or none when the person cancelled.
  virtual core::Result<std::optional<std::string>> save_file(const FileDialog& dialog) = 0;
  virtual core::Result<std::optional<std::string>> open_file(const FileDialog& dialog) = 0;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual bool permission_granted() = 0;
  // Asks for the permission when the system has such a thing; true once
  // granted.
  virtual bool request_permission() = 0;
  virtual core::Status notify(std::string_view title, std::string_view body) = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  // Starts the default handler of an address, passed as one argument and
  // never through a shell; does not wait for the handler.
  virtual core::Status open(std::string_view address) = 0;
};

}  // namespace kiv::app
