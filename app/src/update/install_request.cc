/*
 * Carries a request for an update from the user's program to the elevated step and brings the
 * answer back. request_update_install first makes every check that can refuse, then writes the
 * record, starts the step and polls for its result. The request id ties the two sides together: it
 * goes into the record and also forms the result file's name, so an answer to another request is
 * not taken for this one. The table at the end describes the record to the JSON reader and writer.
 */
#include "app/src/update/install_request.h"

#include <system_error>
#include <vector>

#include "app/src/online/site.h"
#include "app/src/online/uuid.h"
#include "app/src/state/io_error_text.h"
#include "app/src/update/staging.h"
#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace fs = std::filesystem;

std::string no_confirmation_text() {
  return "The installer did not confirm starting. Please try again or download Kiv from " +
         std::string(builtin_site_host()) + ".";
}

std::string after_update_json(const AfterUpdate& record) { return core::json::write_text(record); }

core::Result<AfterUpdate> read_after_update(std::string_view text) {
  return core::json::read_text<AfterUpdate>(text);
}

std::optional<std::string> canonical_request_id(std::string_view id) {
  if (!is_uuid(id)) return std::nullopt;
  // The spellings are reduced to the bare id: in braces it is the 36 characters after the first,
  // and with the prefix it is 9 + 36 = 45 characters long.
  if (id.front() == '{') id = id.substr(1, 36);
  if (id.size() == 45) id.remove_prefix(9);  // "urn:uuid:"
  std::string digits;
  for (char c : id) {
    if (c != '-') digits.push_back(core::ascii_lower(c));
  }
  // The 32 digits are cut as 8-4-4-4-12, so every accepted spelling gives the same file name.
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20);
}

std::optional<fs::path> install_result_path(const fs::path& updates_folder, std::string_view request) {
  const std::optional<std::string> id = canonical_request_id(request);
  if (!id) return std::nullopt;
  return updates_folder / ("install-result-" + *id + ".json");
}

// There are three outcomes: an error for bytes that are no result, an empty optional when the
// installer started, and a text when the step failed.
core::Result<std::optional<std::string>> read_install_result(std::string_view bytes) {
  core::Result<core::json::Value> value = core::json::parse(bytes);
  if (!value) return value.take_error();
  if (value->is_null()) return std::optional<std::string>();
  if (value->is_string()) return std::optional<std::string>(value->string);
  return core::Error::invalid("an install result is null or a text, not " + core::json::describe(*value));
}

InstallRequester::InstallRequester(NamedLocks& locks, const core::MonotonicClock& clock, SystemTools& tools, AdminRunner& admin,
                                   InstallFiles& files, fs::path updates_folder, fs::path program,
                                   std::function<std::string()> new_request_id)
    : locks_(locks),
      clock_(clock),
      tools_(tools),
      admin_(admin),
      files_(files),
      folder_(std::move(updates_folder)),
      program_(std::move(program)),
      new_request_id_(std::move(new_request_id)) {}

std::string unsafe_updates_folder_text(const core::Error& refusal) {
  return "The updates folder is unsafe: " + refusal.detail;
}

core::Status InstallRequester::request_update_install(bool window) {
  // A wait of 0 makes a second request fail at once instead of queueing. The lock is a local, so
  // it is held until this method returns, through the whole wait.
  const LockResult lock = locks_.acquire("InstallRequest", 0);
  if (!lock) return core::Error::io(lock.message());
  if (!staged_update(folder_)) return core::Error::missing(std::string(kNotDownloadedText));
  // The elevated step would refuse it and never answer: say so now.
  if (core::Result<std::unique_ptr<RequesterFolder>> usable = files_.open_requester_folder(folder_); !usable) {
    return core::Error::access_denied(unsafe_updates_folder_text(usable.error()));
  }

  const AfterUpdate record{window, new_request_id_()};
  // The path is worked out before the record is written, so an id that is no UUID leaves an
  // earlier record untouched.
  const std::optional<fs::path> result = install_result_path(folder_, record.request);
  if (!result) return core::Error::invalid(no_confirmation_text());
  if (core::Status written = core::replace_file(folder_ / kAfterUpdateFile, after_update_json(record));
      !written) {
    return core::Error::io(io_error_text(written.error()));
  }
  // The record has to be in place before the step starts, because it carries the id that names the
  // result file.
  if (core::Status started = start_install_step(); !started) return started;
  return wait_for_confirmation(*result);
}

core::Status InstallRequester::start_install_step() {
  const std::vector<std::string> task = {"/Run", "/TN", std::string(kUpdateTask)};
  // Success here means only that the scheduler took the order to run the task, so the result file
  // is still waited for. Any failure, such as a missing task, leads to the prompt.
  if (tools_.run(Tool::kSchtasks, task).succeeded()) return {};
  const std::vector<std::string> args = {"--install-update", "--from", path_text(folder_)};
  if (!admin_.start_as_admin(program_, args)) return core::Error::access_denied(std::string(kElevationRefusedText));
  return {};
}

core::Status InstallRequester::wait_for_confirmation(const fs::path& result) {
  // The wait starts now: the time the task or the prompt took does not count.
  const auto deadline = clock_.now() + kInstallConfirmWait;
  for (;;) {
    // The deadline is tested before each read. If only the sleeps took time, the reads would fall
    // at 0, 0.1 and so on up to 119.9 seconds, 1200 in all.
    if (clock_.now() >= deadline) return core::Error::io(no_confirmation_text());
    if (core::Result<std::string> bytes = core::read_file_bytes(result); bytes) {
      // A file still being written, or of another kind, is waited over.
      if (core::Result<std::optional<std::string>> outcome = read_install_result(*bytes); outcome) {
        // The answer is already in memory, so a failed removal does not change the outcome.
        std::error_code ignored;
        fs::remove(result, ignored);
        if (!*outcome) return {};
        return core::Error::io(std::move(**outcome));
      }
    }
    clock_.sleep_for(kInstallPoll);
  }
}

}  // namespace kiv::app

namespace kiv::core::json {

std::span<const FieldDef<app::AfterUpdate>> RecordTable<app::AfterUpdate>::fields() {
  // Listed in the order in which the record is written and its array form is read.
  static const FieldDef<app::AfterUpdate> k[] = {
      field<&app::AfterUpdate::window>("window", kRequired),
      field<&app::AfterUpdate::request>("request"),
  };
  return k;
}

}  // namespace kiv::core::json
