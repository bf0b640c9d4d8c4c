#include "app/src/update/updater.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "app/src/online/web_client.h"
#include "app/src/online/site.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;
using json = nlohmann::json;

// The statuses a download thread announces.
class Announcements {
 public:
  StatusAnnouncer announcer() {
    return [this](const UpdateStatus& status) {
      const std::lock_guard lock(mutex_);
      statuses_.push_back(status);
      arrived_.notify_all();
    };
  }
  // Waits for the first one; a missing one fails the test.
  UpdateStatus first() {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(20), [this] { return !statuses_.empty(); }));
    return statuses_.empty() ? UpdateStatus{} : statuses_.front();
  }
  size_t count() {
    const std::lock_guard lock(mutex_);
    return statuses_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<UpdateStatus> statuses_;
};

class UpdaterTest : public testing::FakeSiteTest {
 protected:
  void SetUp() override {
    FakeSiteTest::SetUp();
    dir_ = core::testing::scratch_folder();
    folder_ = dir_ / "Updates";
    timeouts_.installer = std::chrono::seconds(20);
    use("good");
  }
  void TearDown() override {
    updater_.reset();  // waits for its download threads
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The site base that KIV_SITE names from now on.
  void use(const std::string& variant) { base_ = site().https_base() + "/update/" + variant; }

  Updater& updater() {
    if (!updater_) {
      auto env = [this](std::string_view name) -> std::optional<std::string> {
        if (name == "KIV_SITE") return base_;
        return std::nullopt;
      };
      updater_ = std::make_unique<Updater>(web_, locks_, timeouts_, env, folder_, installer_limit_);
    }
    return *updater_;
  }

  // The targets the site was asked for, in order.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const json& r : site().requests()) out.push_back(r["target"]);
    return out;
  }
  int installer_requests() {
    int n = 0;
    for (const std::string& t : targets()) n += t.starts_with("/files/") ? 1 : 0;
    return n;
  }

  fs::path installer() const { return installer_path(folder_, "0.2.0"); }
  fs::path partial() const { return partial_path(folder_, "0.2.0"); }
  std::string ready_text() const { return read(folder_ / kReadyFile); }

  // Stages a 0.1.10 so a test can see that ready.json is left alone.
  void stage_older() {
    write(installer_path(folder_, "0.1.10"), "old");
    ASSERT_TRUE(write_ready(folder_, {"0.1.10", std::nullopt, path_text(installer_path(folder_, "0.1.10"))}));
  }

  std::string error_of(const StatusResult& result) { return result.ok() ? "(no error)" : result.error().detail; }

  std::unique_ptr<WebClient> web_owner_ = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), std::chrono::seconds(5));

  WebClient& web_ = *web_owner_;
  FakeNamedLocks locks_;
  Timeouts timeouts_ = Timeouts{}.scaled(0.05);
  uint64_t installer_limit_ = kInstallerLimit;
  std::string base_;
  fs::path dir_;
  fs::path folder_;
  std::unique_ptr<Updater> updater_;
};

TEST_F(UpdaterTest, TheRoadOfOneUpdate) {
  use("no-notes");
  Announcements heard;
  StatusResult first = updater().check_update_task(false, heard.announcer());
  ASSERT_TRUE(first.ok()) << error_of(first);
  ASSERT_TRUE(*first);
  EXPECT_EQ(core::json::write_text(**first),
            R"({"version":"0.2.0","download":")" + site().https_base() +
                R"(/download","notes":null,"ready":false,"downloading":true})");

  const UpdateStatus event = heard.first();
  EXPECT_TRUE(event.ready);
  EXPECT_FALSE(event.downloading);
  EXPECT_EQ(event.version, "0.2.0");
  EXPECT_EQ(ready_text(),
            R"({"version":"0.2.0","notes":null,"installer":)" + nlohmann::json(path_text(installer())).dump() + "}");
  EXPECT_FALSE(fs::exists(partial()));
  EXPECT_EQ(installer_requests(), 1);

  // The next automatic check answers ready from what is staged, and a
  // manual one over the matching staged file downloads nothing.
  site().reset();
  StatusResult again = updater().check_update_task(false, heard.announcer());
  ASSERT_TRUE(again.ok() && *again);
  EXPECT_TRUE((*again)->ready);
  EXPECT_FALSE((*again)->downloading);
  StatusResult manual = updater().check_update_task(true, heard.announcer());
  ASSERT_TRUE(manual.ok() && *manual) << error_of(manual);
  EXPECT_TRUE((*manual)->ready);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/update/no-notes/kiv-keyboard/latest.json",
                                                 "/update/no-notes/kiv-keyboard/latest.json"}));
  EXPECT_EQ(heard.count(), 1u);
}

TEST_F(UpdaterTest, AManualCheckDownloadsAndVerifies) {
  use("upper-digest");
  CheckResult found = updater().check_and_download_update();
  ASSERT_TRUE(found.ok()) << found.error().detail;
  ASSERT_TRUE(*found && (*found)->ready);
  EXPECT_EQ((*found)->ready->notes, "Faster suggestions and a new layout.");
  EXPECT_EQ(file_sha256(installer()), (*found)->manifest.sha256);
  // The sweep of left-over ".part" files, then the download.
  EXPECT_EQ(locks_.log(), (std::vector<std::string>{"acquire Download 0", "release Download",
                                                    "acquire Download 1500", "release Download"}));
  // Asked for as stored: the digest is of the bytes as sent.
  EXPECT_EQ(site().requests().back()["headers"]["accept-encoding"], "identity");
}

TEST_F(UpdaterTest, FailedDownloadsLeaveTheStagedUpdateAloneAndNoPart) {
  // The endless reply passes the installer limit; the compressed one is
  // kept as sent and fails its digest; the stalled one runs out of time.
  const char* variants[] = {"wrong-digest",  "installer-stall",   "installer-endless", "installer-gzip",
                            "installer-slow-head", "installer-404", "installer-to-file", "installer-to-ftp"};
  timeouts_.installer = std::chrono::milliseconds(800);
  installer_limit_ = 1 << 20;
  for (const char* variant : variants) {
    SCOPED_TRACE(variant);
    site().reset();
    stage_older();
    const std::string before = ready_text();
    use(variant);
    StatusResult result = updater().check_update_task(true, nullptr);
    EXPECT_EQ(error_of(result), kDownloadFailedText);
    EXPECT_EQ(ready_text(), before);
    EXPECT_FALSE(fs::exists(installer()));
    EXPECT_FALSE(fs::exists(partial()));
  }
}

#ifndef _WIN32
// WinHTTP waits for bytes on the system's clock, with the stall limit as its
// receive time-out, so a test's clock cannot end its wait: the limit's rule
// is the hop code's, tested here through the Linux client.
TEST_F(UpdaterTest, AStalledInstallerEndsAtTheStallLimit) {
  // 30 s without a byte, the silence measured on a clock the test moves;
  // the download's own time-out (a minute, on the system's clock) would
  // end it only much later.
  auto clock = std::make_shared<core::testing::FakeMonotonicClock>();
  std::unique_ptr<WebClient> web = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), std::chrono::seconds(5), clock);
  Timeouts product;
  product.installer = std::chrono::minutes(1);
  use("installer-stall");
  auto env = [this](std::string_view name) -> std::optional<std::string> {
    if (name == "KIV_SITE") return base_;
    return std::nullopt;
  };
  Updater stalled(*web, locks_, product, env, folder_);
  std::future<StatusResult> done = std::async(std::launch::async, [&] { return stalled.check_update_task(true, nullptr); });
  for (int i = 0; i < 2000 && done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i) {
    clock->advance(std::chrono::seconds(1));
  }
  ASSERT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the stalled download still runs";
  EXPECT_EQ(error_of(done.get()), kDownloadFailedText);
  EXPECT_FALSE(fs::exists(partial()));
  EXPECT_EQ(installer_requests(), 1);
}
#endif

TEST_F(UpdaterTest, LeftOverPartsGoAtTheNextCheckUnlessADownloadRuns) {
  const fs::path older = partial_path(folder_, "0.1.10");
  const fs::path named_alike = folder_ / "Kiv-Keyboard-Setup-notes.txt";
  auto leave_parts = [&] {
    write(partial(), "half");
    write(older, "half");
    write(named_alike, "kept");
  };
  use("not-newer");
  leave_parts();
  locks_.set_busy("Download");  // another process downloads
  EXPECT_TRUE(updater().check_update_task(false, nullptr).ok());
  EXPECT_TRUE(fs::exists(partial()) && fs::exists(older));

  locks_.clear("Download");
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    leave_parts();
    EXPECT_TRUE(updater().check_update_task(manual, nullptr).ok());
    EXPECT_FALSE(fs::exists(partial()));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_EQ(read(named_alike), "kept");
  }
}

TEST_F(UpdaterTest, ARedirectToLoopbackHttpIsFollowed) {
  use("installer-to-http");
  site().set_scenario({{"path", "/files/to-http/Kiv-Keyboard-Setup-0.2.0.exe"},
                       {"redirectTo", site().http_base() + "/files/good/Kiv-Keyboard-Setup-0.2.0.exe"}});
  StatusResult result = updater().check_update_task(true, nullptr);
  ASSERT_TRUE(result.ok()) << error_of(result);
  EXPECT_TRUE(*result && (*result)->ready);
  EXPECT_EQ(site().requests().back()["scheme"], "http");
}

TEST_F(UpdaterTest, AStagedInstallerIsReusedOnlyWhenItsDigestMatches) {
  use("good");
  const std::optional<UpdateManifest> manifest = updater().fetch_update_manifest();
  ASSERT_TRUE(manifest);
  write(installer(), "not the installer");
  ASSERT_TRUE(write_ready(folder_, {"0.2.0", std::nullopt, path_text(installer())}));

  // Without a digest to compare nothing is reused (and nothing downloaded).
  UpdateManifest no_digest = *manifest;
  no_digest.sha256.reset();
  EXPECT_FALSE(updater().download_update(no_digest));
  EXPECT_EQ(read(installer()), "not the installer");

  // Nor is an installer that cannot be read, even with no digest on either
  // side to compare (a file that opens and fails to read: Linux's).
#ifndef _WIN32
  fs::remove(installer());
  fs::create_symlink("/proc/self/mem", installer());
  ASSERT_TRUE(updater().staged_update());
  EXPECT_FALSE(updater().download_update(no_digest));
  fs::remove(installer());
  write(installer(), "not the installer");
#endif

  // A differing digest downloads again and replaces it.
  const std::optional<Ready> ready = updater().download_update(*manifest);
  ASSERT_TRUE(ready);
  EXPECT_EQ(file_sha256(installer()), manifest->sha256);
  EXPECT_EQ(installer_requests(), 1);

  // A matching one is answered as read, with no request.
  site().reset();
  EXPECT_EQ(updater().download_update(*manifest), ready);
  EXPECT_EQ(installer_requests(), 0);
}

TEST_F(UpdaterTest, ReleasesThatCannotBeDownloaded) {
  for (const char* variant : {"no-file", "no-sha256"}) {
    SCOPED_TRACE(variant);
    site().reset();
    use(variant);
    EXPECT_EQ(error_of(updater().check_update_task(true, nullptr)), cannot_install_text());
    StatusResult automatic = updater().check_update_task(false, nullptr);
    ASSERT_TRUE(automatic.ok() && *automatic);
    EXPECT_FALSE((*automatic)->ready);
    EXPECT_FALSE((*automatic)->downloading);
    EXPECT_EQ(installer_requests(), 0);
  }
  EXPECT_EQ(cannot_install_text(),
            "This release cannot be installed automatically. Download it from " +
                std::string(builtin_site_host()) + ".");
}

TEST_F(UpdaterTest, NothingNewerAndNoManifest) {
  Announcements heard;
  use("not-newer");
  for (bool manual : {false, true}) {
    StatusResult result = updater().check_update_task(manual, heard.announcer());
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(*result);
  }
  use("500");
  for (bool manual : {false, true}) EXPECT_EQ(error_of(updater().check_update_task(manual, nullptr)), kCheckFailedText);
  EXPECT_EQ(heard.count(), 0u);
  EXPECT_EQ(kCheckFailedText, "Couldn\u2019t check for updates. Check your internet connection and try again.");
}

TEST_F(UpdaterTest, ABusyDownloadLockGivesNothingAndSendsNothing) {
  locks_.set_busy("Download");
  const std::optional<UpdateManifest> manifest = updater().fetch_update_manifest();
  ASSERT_TRUE(manifest);
  site().reset();
  EXPECT_FALSE(updater().download_update(*manifest));
  EXPECT_TRUE(site().requests().empty());
  EXPECT_TRUE(locks_.held().empty());

  // The background download that fails announces a status that is not ready.
  Announcements heard;
  StatusResult started = updater().check_update_task(false, heard.announcer());
  ASSERT_TRUE(started.ok() && *started && (*started)->downloading);
  const UpdateStatus event = heard.first();
  EXPECT_FALSE(event.ready);
  EXPECT_FALSE(event.downloading);
}

}  // namespace
}  // namespace kiv::app
