// The desktop on Linux: dialogs by zenity, notifications by notify-send,
// addresses by xdg-open. Each runs the program with its arguments as argv
// elements (never through a shell); a dialog blocks its caller until the
// person answers. Stateless; any thread.
#pragma once

#include "app/src/window/shell_seams.h"

namespace kiv::app {

class ZenityDialogs final : public Dialogs {
 public:
  core::Result<bool> message(const MessageBox& box) override;
  core::Result<std::optional<std::string>> save_file(const FileDialog& dialog) override;
  core::Result<std::optional<std::string>> open_file(const FileDialog& dialog) override;
};

class NotifySendNotifier final : public Notifier {
 public:
  // Desktop notifications need no permission.
  bool permission_granted() override { return true; }
  bool request_permission() override { return true; }
  core::Status notify(std::string_view title, std::string_view body) override;
};

class XdgOpener final : public Opener {
 public:
  core::Status open(std::string_view address) override;
};

// The zenity arguments of each dialog; separate for tests.
std::vector<std::string> zenity_message_args(const MessageBox& box);
std::vector<std::string> zenity_file_args(const FileDialog& dialog, bool save);

}  // namespace kiv::app
