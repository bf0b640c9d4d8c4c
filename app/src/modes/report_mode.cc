/*
 * Sends the usage ping, then builds a learning report from the files in the data folder, posts it
 * and records it. It leaves early when sharing is off, when there is nothing to report or when the
 * site does not accept the report. What is recorded in the shared file is read by the next run,
 * which keeps a week from being reported twice.
 */
#include "app/src/modes/report_mode.h"

#include "app/src/account/account_files.h"
#include "app/src/account/usage_ping.h"
#include "app/src/online/site.h"
#include "app/src/online/version.h"
#include "app/src/state/stored_settings.h"
#include "core/src/platform/user_file.h"
#include "core/src/records/learning.h"
#include "core/src/suggest/report.h"

namespace kiv::app {

namespace {

// Stops the transfer at the answer's first byte: the body is not read.
class UnreadBody final : public BodySink {
 public:
  bool write(std::string_view) override { return false; }
};

}  // namespace

bool run_report_mode(const ReportParts& parts) {
  // Goes before the settings are read, so it is sent with sharing off too.
  send_usage_ping(parts.web, parts.clock, parts.timeouts, parts.env, parts.random, parts.data_folder);

  const std::shared_ptr<const core::FileStore> files = core::posix_file_store();
  if (!read_settings_file(*files, parts.data_folder).share_learning) return false;

  const core::UserFile learned_file(files, parts.data_folder / "learned.json");
  const core::Learned learned = learned_file.load<core::Learned>(&core::read_learned).value;
  const core::UserFile shared = core::shared_file(parts.data_folder, files);
  const std::optional<core::Report> report =
      core::build_report(shared, learned, parts.model ? parts.model() : nullptr, install_id(parts.data_folder, parts.random), "windows",
                         kOwnVersion, parts.clock.now());
  if (!report) return false;

  WebRequest request;
  request.method = WebMethod::kPost;
  request.address = site_address(parts.env, kLearnPath);
  request.timeout = parts.timeouts.learn;
  request.content_type = "application/json";
  request.body = core::write_report(*report);
  UnreadBody unread;
  const WebOutcome outcome = parts.web.send(request, unread);
  // The status decides; what the body holds, or whether it came whole, does not.
  const bool answered = outcome.kind == WebOutcome::Kind::kReply || outcome.kind == WebOutcome::Kind::kUnusableReply;
  // Any status from 1 to 399 is a success: 202 is recorded, 404 and 500 are not.
  if (!answered || outcome.status <= 0 || outcome.status >= 400) return false;
  core::write_shared(shared, *report);
  return true;
}

}  // namespace kiv::app
