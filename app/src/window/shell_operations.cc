/*
 * Runs the page's calls to the window shell and turns each outcome into an Answer holding JSON
 * text or an error sentence. run() parses the arguments, asks the permissions, and only then hands
 * over to perform(), which picks the operation by name and calls the dialogs, notifier or opener
 * behind it. The theme and the path of the last save dialog are shared by the serving threads, so
 * both are touched only under the mutex. The mutex is never held while a dialog or the theme
 * callback runs.
 */
#include "app/src/window/shell_operations.h"

namespace kiv::app {

namespace json = core::json;

namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  json::append_escaped(out, text);
  return out + "\"";
}

Answer bad_argument(std::string_view operation, std::string_view key, std::string_view expected) {
  return Answer::failure("The window's " + std::string(operation) + " needs `" + std::string(key) + "` as " +
                         std::string(expected) + ".");
}

// A text member, absent or null as none; a value of another type as an
// error (nullopt in `ok`).
std::optional<std::string> optional_text(const json::Value& args, std::string_view key, bool& ok) {
  // Only a wrong type clears `ok`; it is never set back to true, so a caller can read several
  // members and test it once at the end.
  const json::Value* v = args.find(key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    ok = false;
    return std::nullopt;
  }
  return v->string;
}

// Fills `out` from the arguments and returns false when a member has the wrong type, in which case
// `out` may be half filled and must not be used. Missing or null filters leave the list empty, but
// each filter given needs both a text name and an array of text extensions.
bool read_dialog(const json::Value& args, FileDialog& out) {
  bool ok = true;
  out.title = optional_text(args, "title", ok);
  out.default_path = optional_text(args, "defaultPath", ok);
  if (const json::Value* filters = args.find("filters"); filters != nullptr && !filters->is_null()) {
    if (!filters->is_array()) return false;
    for (const json::Value& f : filters->items) {
      const json::Value* name = f.find("name");
      const json::Value* extensions = f.find("extensions");
      if (name == nullptr || !name->is_string() || extensions == nullptr || !extensions->is_array()) return false;
      FileFilter filter{name->string, {}};
      for (const json::Value& e : extensions->items) {
        if (!e.is_string()) return false;
        filter.extensions.push_back(e.string);
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return ok;
}

// Keeps three outcomes apart: a failed dialog is an error, a cancelled one is a success with null,
// and a chosen path is a success with a quoted string.
Answer path_answer(core::Result<std::optional<std::string>> chosen) {
  if (!chosen) return Answer::failure(chosen.error().detail);
  return Answer::success(*chosen ? quoted(**chosen) : "null");
}

}  // namespace

// The permissions are held by reference and the desktop as plain pointers, so both must outlive
// this object. The title and the system's dark setting are copied here and don't follow later
// changes.
ShellOperations::ShellOperations(const PagePermissions& permissions, const WindowSettings& window,
                                 PackageInfo package, std::string identifier, ShellDesktop desktop)
    : permissions_(permissions),
      title_(window.title),
      package_(std::move(package)),
      identifier_(std::move(identifier)),
      desktop_(desktop),
      system_dark_(window.system_dark),
      theme_(window.theme) {}

std::optional<std::string> ShellOperations::theme() {
  std::lock_guard lock(mutex_);
  return theme_;
}

// Takes no lock itself: theme() locks and returns a copy, and system_dark_ is const. Locking here
// as well would deadlock, as the mutex is not recursive.
std::string_view ShellOperations::shown_theme() { return app::shown_theme(theme(), system_dark_); }

bool ShellOperations::take_save_target(std::string_view path) {
  std::lock_guard lock(mutex_);
  // The comparison and the reset share one lock, so of two threads that bring the same path only
  // one gets true. A path that doesn't match leaves the target in place for the right one.
  if (!save_target_ || *save_target_ != path) return false;
  save_target_.reset();
  return true;
}

ShellAnswer ShellOperations::run(std::string_view operation, std::string_view args_json, const ShellCaller& caller) {
  // Parsing comes before the permission check because the check needs the `url`. A parse error is
  // held back until the check has passed, so a refused operation is reported as refused even when
  // its arguments are broken.
  core::Result<json::Value> args = json::parse(args_json.empty() ? std::string_view("{}") : args_json);
  std::optional<std::string_view> address;
  if (args && args->is_object()) {
    // The view points into `args`, which therefore has to stay alive and unchanged until the check
    // is done.
    if (const json::Value* url = args->find("url"); url != nullptr && url->is_string()) address = url->string;
  }
  if (core::Status admitted = permissions_.check(operation, caller, address); !admitted) {
    return {true, Answer::failure(admitted.error().detail)};
  }
  if (!args || !args->is_object()) {
    return {false, Answer::failure("The window's " + std::string(operation) + " needs a JSON object.")};
  }
  return {false, perform(operation, *args)};
}

Answer ShellOperations::perform(std::string_view operation, const json::Value& args) {
  bool ok = true;
  if (operation == "window.set_theme") {
    std::optional<std::string> theme = optional_text(args, "theme", ok);
    if (!ok || (theme && *theme != "light" && *theme != "dark")) {
      return bad_argument(operation, "theme", "\"light\", \"dark\" or null");
    }
    {
      // The lock ends before on_theme is called, so the callback may ask for theme() without
      // deadlock.
      std::lock_guard lock(mutex_);
      theme_ = theme;
    }
    if (on_theme) on_theme(theme);
    return Answer::success("null");
  }
  if (operation == "window.theme") {
    const std::optional<std::string> current = theme();
    return Answer::success(current ? quoted(*current) : "null");
  }
  if (operation == "window.title") return Answer::success(quoted(title_));
  if (operation == "app.name") return Answer::success(quoted(package_.name));
  if (operation == "app.version") return Answer::success(quoted(package_.version));
  if (operation == "app.identifier") return Answer::success(quoted(identifier_));

  // A desktop part that is null makes its operations fall through to the last line, which answers
  // that this system can't do them.
  if (operation == "dialog.message" && desktop_.dialogs) {
    MessageBox box;
    box.title = optional_text(args, "title", ok).value_or("Kiv");
    std::optional<std::string> message = optional_text(args, "message", ok);
    box.kind = optional_text(args, "kind", ok).value_or("info");
    box.ok_label = optional_text(args, "okLabel", ok).value_or("OK");
    box.cancel_label = optional_text(args, "cancelLabel", ok);
    // The message has no default, unlike the title, kind and OK label. An empty text counts as
    // given.
    if (!ok || !message) return bad_argument(operation, "message", "a text");
    if (box.kind != "info" && box.kind != "warning" && box.kind != "error") {
      return bad_argument(operation, "kind", "\"info\", \"warning\" or \"error\"");
    }
    box.message = std::move(*message);
    core::Result<bool> pressed = desktop_.dialogs->message(box);
    if (!pressed) return Answer::failure(pressed.error().detail);
    return Answer::success(*pressed ? "true" : "false");
  }
  if ((operation == "dialog.save" || operation == "dialog.open") && desktop_.dialogs) {
    FileDialog dialog;
    if (!read_dialog(args, dialog)) return bad_argument(operation, "filters", "a list of {name, extensions}");
    if (operation == "dialog.open") return path_answer(desktop_.dialogs->open_file(dialog));
    core::Result<std::optional<std::string>> chosen = desktop_.dialogs->save_file(dialog);
    {
      std::lock_guard lock(mutex_);
      // Each save dialog replaces the earlier target, and a cancelled or failed one clears it, so
      // an older choice can't be spent afterwards. Open dialogs leave it alone. The path is
      // copied, since `chosen` is still needed for the answer.
      save_target_ = chosen ? *chosen : std::nullopt;
    }
    return path_answer(std::move(chosen));
  }
  if (operation == "notification.is_permission_granted" && desktop_.notifier) {
    return Answer::success(desktop_.notifier->permission_granted() ? "true" : "false");
  }
  if (operation == "notification.request_permission" && desktop_.notifier) {
    // The answer is a JSON string, hence the inner quotes.
    return Answer::success(desktop_.notifier->request_permission() ? "\"granted\"" : "\"denied\"");
  }
  if (operation == "notification.notify" && desktop_.notifier) {
    std::optional<std::string> title = optional_text(args, "title", ok);
    const std::string body = optional_text(args, "body", ok).value_or("");
    if (!ok || !title) return bad_argument(operation, "title", "a text");
    if (core::Status shown = desktop_.notifier->notify(*title, body); !shown) return Answer::failure(shown.error().detail);
    return Answer::success("null");
  }
  if (operation == "opener.open_url" && desktop_.opener) {
    // The permission check has read `url` and held it to the scope.
    const std::string url = optional_text(args, "url", ok).value_or("");
    if (core::Status opened = desktop_.opener->open(url); !opened) return Answer::failure(opened.error().detail);
    return Answer::success("null");
  }
  return Answer::failure("Kiv's window on this system can't do " + std::string(operation) + ".");
}

}  // namespace kiv::app
