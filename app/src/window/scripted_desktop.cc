/*
 * Plays the desktop from a script: a dialog, permission request, notification or opened address
 * becomes one JSON line, which is stored and passed to on_record, and then gets a result set
 * beforehand. Dialog answers wait in one queue per kind and must be there before the dialog is
 * shown, since nothing here waits for them. One mutex guards the queues, the records, the
 * permission and the failure text.
 */
#include "app/src/window/scripted_desktop.h"

namespace kiv::app {

namespace json = core::json;

namespace {

void write_dialog(json::Writer& w, const FileDialog& dialog) {
  w.key("title");
  // An absent title or path is written as null, so the lines of file dialogs have the same keys.
  dialog.title ? w.string(*dialog.title) : w.null();
  w.key("defaultPath");
  dialog.default_path ? w.string(*dialog.default_path) : w.null();
  w.key("filters");
  w.begin_array();
  for (const FileFilter& filter : dialog.filters) {
    w.begin_object();
    w.key("name");
    w.string(filter.name);
    w.key("extensions");
    w.begin_array();
    for (const std::string& e : filter.extensions) w.string(e);
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

}  // namespace

// Answers of one kind are used in the order they came. Their type is not checked until a dialog
// takes them.
void ScriptedDesktop::queue_answer(const std::string& kind, json::Value answer) {
  std::lock_guard lock(mutex_);
  answers_[kind].push_back(std::move(answer));
}

void ScriptedDesktop::set_permission(bool granted) {
  std::lock_guard lock(mutex_);
  granted_ = granted;
}

void ScriptedDesktop::set_open_failure(std::string text) {
  std::lock_guard lock(mutex_);
  open_failure_ = std::move(text);
}

std::vector<std::string> ScriptedDesktop::records() {
  std::lock_guard lock(mutex_);
  return records_;
}

void ScriptedDesktop::record(std::string line) {
  {
    std::lock_guard lock(mutex_);
    records_.push_back(line);
  }
  // Called with the mutex released, so the callback may use this object. Lines from two threads
  // can therefore reach it in another order than they are stored in. It is read without the lock,
  // so set it before other threads use the desktop.
  if (on_record) on_record(line);
}

std::optional<json::Value> ScriptedDesktop::next_answer(const std::string& kind) {
  std::lock_guard lock(mutex_);
  // A kind not seen before gets an empty queue here, and so no answer.
  std::deque<json::Value>& queue = answers_[kind];
  if (queue.empty()) return std::nullopt;
  json::Value answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

core::Result<bool> ScriptedDesktop::message(const MessageBox& box) {
  json::Writer w;
  w.begin_object();
  w.key("dialog");
  w.string("message");
  w.key("title");
  w.string(box.title);
  w.key("message");
  w.string(box.message);
  w.key("kind");
  w.string(box.kind);
  w.key("okLabel");
  w.string(box.ok_label);
  w.key("cancelLabel");
  box.cancel_label ? w.string(*box.cancel_label) : w.null();
  w.end_object();
  record(w.take());
  const std::optional<json::Value> answer = next_answer("message");
  // Only a queued true confirms; false, another type or no answer counts as cancelled.
  return answer && answer->type == json::Type::Bool && answer->boolean;
}

// The kind names both the dialog in the recorded line and the queue its answer comes from, so an
// answer for "save" is not used up by an open dialog.
core::Result<std::optional<std::string>> ScriptedDesktop::file(const char* kind, const FileDialog& dialog) {
  json::Writer w;
  w.begin_object();
  w.key("dialog");
  w.string(kind);
  write_dialog(w, dialog);
  w.end_object();
  record(w.take());
  const std::optional<json::Value> answer = next_answer(kind);
  // Null or another type is taken off the queue too and means that no file was chosen, which is a
  // success with an empty value.
  if (!answer || !answer->is_string()) return std::optional<std::string>();
  return std::optional<std::string>(answer->string);
}

core::Result<std::optional<std::string>> ScriptedDesktop::save_file(const FileDialog& dialog) { return file("save", dialog); }

core::Result<std::optional<std::string>> ScriptedDesktop::open_file(const FileDialog& dialog) { return file("open", dialog); }

bool ScriptedDesktop::permission_granted() {
  std::lock_guard lock(mutex_);
  return granted_;
}

// Asking changes nothing: the result is the current setting, read after the request is recorded.
bool ScriptedDesktop::request_permission() {
  record(R"({"permission":"requested"})");
  return permission_granted();
}

core::Status ScriptedDesktop::notify(std::string_view title, std::string_view body) {
  json::Writer w;
  w.begin_object();
  w.key("notified");
  w.string(title);
  w.key("body");
  w.string(body);
  w.end_object();
  record(w.take());
  return {};
}

core::Status ScriptedDesktop::open(std::string_view address) {
  json::Writer w;
  w.begin_object();
  w.key("opened");
  w.string(address);
  w.end_object();
  record(w.take());
  // Taken only now because record locks the same mutex. The address is on record even when opening
  // is set to fail.
  std::lock_guard lock(mutex_);
  if (!open_failure_.empty()) return core::Error::io(open_failure_);
  return {};
}

}  // namespace kiv::app
