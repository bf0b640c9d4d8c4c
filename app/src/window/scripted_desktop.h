// The page host's desktop, which the window's tests use too: dialogs answer
// what was queued for their kind (or cancel when nothing was), and every
// dialog, notification and opened address is recorded as one line of JSON,
// which `on_record` also receives as it happens. A stand-in of a program
// that no person sits at, not test support: kiv-page-host links it.
// Thread-safe.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/window/shell_seams.h"
#include "core/src/base/json.h"

namespace kiv::app {

class ScriptedDesktop final : public Dialogs, public Notifier, public Opener {
 public:
  // Receives each record; set before the desktop is used.
  std::function<void(const std::string&)> on_record;

  // Queues the answer of the next dialog of `kind` ("message": true or
  // false; "save", "open": a path or null).
  void queue_answer(const std::string& kind, core::json::Value answer);
  void set_permission(bool granted);
  // Opening fails from now on with this text (empty: opening works).
  void set_open_failure(std::string text);

  std::vector<std::string> records();

  core::Result<bool> message(const MessageBox& box) override;
  core::Result<std::optional<std::string>> save_file(const FileDialog& dialog) override;
  core::Result<std::optional<std::string>> open_file(const FileDialog& dialog) override;
  bool permission_granted() override;
  bool request_permission() override;
  core::Status notify(std::string_view title, std::string_view body) override;
  core::Status open(std::string_view address) override;

 private:
  void record(std::string line);
  std::optional<core::json::Value> next_answer(const std::string& kind);
  core::Result<std::optional<std::string>> file(const char* kind, const FileDialog& dialog);

  std::mutex mutex_;
  std::map<std::string, std::deque<core::json::Value>> answers_;
  std::vector<std::string> records_;
  bool granted_ = true;
  std::string open_failure_;
};

}  // namespace kiv::app
