/*
 * Carries out the shell's dialogs, notifications and opening of addresses on Linux, the first two
 * by running zenity and notify-send. Argument lists are built by functions of their own, apart
 * from the running, so they can be checked without a display. A program's exit status is then
 * turned into an answer: a dismissed file dialog is an empty result, not an error.
 */
#include "app/src/window/linux_desktop.h"

#include "app/src/shell/desktop.h"
#include "app/src/window/process_run.h"
#include "app/src/window/system_desktop.h"

namespace kiv::app {

namespace {

// zenity's exit statuses: 0 for OK or a chosen file, 1 for Cancel or a
// closed window, 5 for a time-out; anything else is a failure.
core::Result<std::optional<std::string>> chosen_file(const std::vector<std::string>& args) {
  core::Result<ProcessOutput> run = run_and_read(args);
  if (!run) return run.take_error();
  if (run->exit_status == 1 || run->exit_status == 5) return std::optional<std::string>();
  if (run->exit_status != 0) return core::Error::io("The file dialog failed (status " + std::to_string(run->exit_status) + ").");
  std::string path = std::move(run->output);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // Success with no path printed counts as no choice, so a caller that gets a path never gets an
  // empty one.
  if (path.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(path));
}

}  // namespace

std::vector<std::string> zenity_message_args(const MessageBox& box) {
  std::vector<std::string> args{"zenity"};
  // A cancel label decides before the kind does, since only the question dialog has two buttons:
  // an error box with a cancel label is still a "--question".
  args.push_back(box.cancel_label ? "--question" : box.kind == "error" ? "--error" : box.kind == "warning" ? "--warning" : "--info");
  args.push_back("--title=" + box.title);
  // The text is shown as it is, never read as markup.
  args.push_back("--no-markup");
  args.push_back("--text=" + box.message);
  args.push_back("--ok-label=" + box.ok_label);
  if (box.cancel_label) {
    args.push_back("--cancel-label=" + *box.cancel_label);
    // Gives the question the icon of its kind, such as "dialog-warning"; an "info" box keeps the
    // question's own icon.
    if (box.kind != "info") args.push_back("--icon-name=dialog-" + box.kind);
  }
  return args;
}

std::vector<std::string> zenity_file_args(const FileDialog& dialog, bool save) {
  std::vector<std::string> args{"zenity", "--file-selection"};
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  if (dialog.title) args.push_back("--title=" + *dialog.title);
  if (dialog.default_path) args.push_back("--filename=" + *dialog.default_path);
  for (const FileFilter& filter : dialog.filters) {
    std::string patterns;
    for (const std::string& extension : filter.extensions) patterns += " *." + extension;
    // A filter "Images" with png and jpg becomes "--file-filter=Images | *.png *.jpg": the name, a
    // bar, then the patterns parted by spaces.
    args.push_back("--file-filter=" + filter.name + " |" + patterns);
  }
  return args;
}

core::Result<bool> ZenityDialogs::message(const MessageBox& box) {
  core::Result<ProcessOutput> run = run_and_read(zenity_message_args(box));
  if (!run) return run.take_error();
  // Only OK is true. Cancel, a closed window and every other status are false; an error comes back
  // only when run_and_read itself fails.
  return run->exit_status == 0;
}

core::Result<std::optional<std::string>> ZenityDialogs::save_file(const FileDialog& dialog) {
  return chosen_file(zenity_file_args(dialog, true));
}

core::Result<std::optional<std::string>> ZenityDialogs::open_file(const FileDialog& dialog) {
  return chosen_file(zenity_file_args(dialog, false));
}

core::Status NotifySendNotifier::notify(std::string_view title, std::string_view body) {
  // "--" ends the options, so a title that starts with "-" stays a title.
  core::Result<ProcessOutput> run =
      run_and_read({"notify-send", "--app-name=Kiv", "--", std::string(title), std::string(body)});
  if (!run) return run.take_error();
  if (run->exit_status != 0) return core::Error::io("The notification couldn't be shown.");
  return {};
}

core::Status XdgOpener::open(std::string_view address) { return open_with_default_handler(address); }

// Hands out pointers to static objects, made on the first call and kept until the program exits,
// so callers must not delete them and every call gives the same three.
ShellDesktop system_desktop() {
  static ZenityDialogs dialogs;
  static NotifySendNotifier notifier;
  static XdgOpener opener;
  return {&dialogs, &notifier, &opener};
}

}  // namespace kiv::app
