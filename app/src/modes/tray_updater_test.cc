/*
 * Drives the tray updater's message handling on the test's own thread, with a scripted tray,
 * scripted locks and virtual clocks, but with web requests that go to a local fake site. A test
 * chooses the site's behaviour with use(), builds the object through tray(), sends it messages and
 * reads what the fakes recorded. Workers are only queued when started and run inside drain(), so a
 * check counts as running until then. Virtual time moves through pass(), which lets the timers
 * fire before it drains.
 */
#include "app/src/modes/tray_updater.h"

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/src/online/web_client.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/testing/fake_process_list.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/testing/fake_system.h"
#include "app/src/testing/fake_tray.h"
#include "app/src/window/scripted_admin.h"
#include "core/src/base/utf.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeMessageLoop;
using testing::FakeNamedLocks;
using testing::FakeProcessList;
using testing::FakeToolRunner;
using testing::FakeTrayHost;
using testing::FakeWorkers;

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The wall clock starts here, and the announcement test gives the site the same value as "now", so
// both sides agree on the time.
constexpr int64_t kNow = 1'700'000'000;
constexpr char kReadyTip[] = "Kiv Keyboard \u2014 Kiv 0.2.0 is ready";

// The tray updater on the fake tray and virtual time, against the fake
// site on its http port; workers run on the test's thread when drained.
class TrayUpdaterTest : public testing::FakeSiteTest {
 protected:
  // The defaults keep the tray quiet: no newer release and no announcement, so a balloon or box in
  // a test comes from what that test changed.
  void SetUp() override {
    FakeSiteTest::SetUp();
    dir_ = fs::canonical(core::testing::scratch_folder());
    folder_ = dir_ / "Updates";
    use("not-newer");
    site().set_modes({{"broadcasts", {{"mode", "null"}}}});
  }
  // The tray goes before the updater because its parts hold a reference to it. The folder is
  // removed last, and an error doing so is ignored rather than thrown.
  void TearDown() override {
    tray_.reset();
    updater_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Can be called again after tray() exists: the lookup built there returns base_ as it is when
  // asked, so a test can let one check fail and the next succeed.
  void use(const std::string& variant) { base_ = site().http_base() + "/update-http/" + variant; }

  // Built on the first call, so a test can set the site, the scripts and the refusals beforehand.
  // Later calls return the same object.
  TrayUpdater& tray() {
    if (!tray_) {
      auto env = [this](std::string_view name) -> std::optional<std::string> {
        if (name == "KIV_SITE") return base_;
        return std::nullopt;
      };
      updater_ = std::make_unique<Updater>(web_, locks_, timeouts_, env, folder_);
      feed_ = std::make_unique<BroadcastFeed>(web_, locks_, clock_.wall, timeouts_, dir_, env);
      // Updater and installer share folder_, so what a check stages is what an install finds. The
      // fixed text has 35 characters and the digit makes it a 36-character id; the modulo keeps it
      // to one digit, so ids repeat after ten requests.
      installs_ = std::make_unique<InstallRequester>(locks_, clock_.monotonic, tools_, admin_, *files_, folder_, "/opt/kiv/kiv", [this] {
        return "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4" + std::to_string(ids_++ % 10);
      });
      // The last two parts only record: opening the window adds to a count and ending the process
      // stores the status, so the test can go on afterwards.
      tray_ = std::make_unique<TrayUpdater>(TrayUpdaterParts{
          host_, loop_, workers_, *updater_, *installs_, processes_, *feed_, [this] { ++opened_; },
          [this](int status) { ended_ = status; }});
    }
    return *tray_;
  }

  // Runs the workers and hands over what they posted until all is quiet.
  void drain() {
    // A handled message can start a worker and a worker's result comes back as a message, so the
    // two alternate until a round runs no worker. The zero span moves no virtual time.
    do {
      loop_.run_for(milliseconds(0), handler());
    } while (workers_.run_all() > 0);
    loop_.run_for(milliseconds(0), handler());
  }
  // Lets `span` of virtual time pass, timers firing, then drains.
  void pass(milliseconds span) {
    // No worker runs while the span passes. With a long span, later ticks therefore find the
    // worker of the first tick still waiting; call pass() several times to get several completed
    // polls.
    loop_.run_for(span, handler());
    drain();
  }
  void send(TrayMessage message) { tray().handle(message); }
  // The pick is queued first because the menu is shown, and its answer used, within handle(). An
  // empty pick stands for a menu closed without a choice.
  void click(std::optional<int> pick) {
    host_.picks.push_back(pick);
    send({TrayMessage::Kind::kIcon, kIconSelect});
  }
  std::function<void(const TrayMessage&)> handler() {
    return [this](const TrayMessage& message) { tray().handle(message); };
  }
  std::vector<std::string> menu_texts(size_t index) const {
    std::vector<std::string> texts;
    for (const MenuItem& item : host_.menus.at(index)) {
      texts.push_back(item.separator ? "-" : item.text + (item.enabled ? "" : " (greyed)"));
    }
    return texts;
  }
  // The elevated step confirms at once when the scheduled task runs.
  void confirm_installs() {
    runner_.script("schtasks", {true, 0, ""});
    // Plays the installer's part: the request must have written its record before it runs the
    // task, since the id is read from there. The result goes to the file named for that id, which
    // is where the waiting request looks.
    runner_.on_run = [this](const std::vector<std::string>&) {
      const AfterUpdate after = *read_after_update(read(folder_ / kAfterUpdateFile));
      write(*install_result_path(folder_, after.request), "null");
    };
  }

  fs::path dir_;
  fs::path folder_;
  std::string base_;
  core::testing::FakeClocks clock_{std::chrono::system_clock::time_point(seconds(kNow))};
  FakeMessageLoop loop_{clock_.monotonic};
  FakeTrayHost host_;
  FakeWorkers workers_;
  std::unique_ptr<WebClient> web_owner_ = system_web_client(std::string(builtin_trust_pem()), seconds(5));
  WebClient& web_ = *web_owner_;
  FakeNamedLocks locks_;
  Timeouts timeouts_ = Timeouts{}.scaled(0.2);
  FakeToolRunner runner_;
  SystemTools tools_{fs::path("/win"), runner_};
  ScriptedAdminRunner admin_{[] { return 0; }};
  FakeProcessList processes_;
  int ids_ = 0;
  std::unique_ptr<InstallFiles> files_ = system_install_files();
  std::unique_ptr<InstallRequester> installs_;
  std::unique_ptr<Updater> updater_;
  std::unique_ptr<BroadcastFeed> feed_;
  // Declared after the objects it refers to, so it is also destroyed before them if TearDown has
  // not done so.
  std::unique_ptr<TrayUpdater> tray_;
  int opened_ = 0;
  std::optional<int> ended_;
};

TEST_F(TrayUpdaterTest, StartAddsTheIconChecksAtOnceAndSetsBothTimers) {
  tray().start();
  EXPECT_EQ(host_.added, (std::vector<std::u16string>{u"Kiv Keyboard"}));
  EXPECT_EQ(workers_.started, 2);
  EXPECT_EQ(loop_.timers(), (std::map<int, milliseconds>{{1, milliseconds(3600000)}, {2, milliseconds(30000)}}));
  drain();

  // Over an hour and a half of virtual time: a check every hour, a poll
  // every 30 seconds, each on its own worker.
  workers_.started = 0;
  pass(milliseconds(5400000));
  // 5,400,000 ms holds one full hour and 180 spans of 30,000 ms. The first tick of each kind
  // starts a worker, and the other 179 polls start nothing because none finishes before the drain.
  EXPECT_EQ(loop_.fired(), (std::map<int, int>{{1, 1}, {2, 180}}));
  EXPECT_EQ(workers_.started, 2);  // the others found theirs still running
}

TEST_F(TrayUpdaterTest, AManualCheckWithNothingNewerSaysSo) {
  tray().start();
  drain();
  click(kCheckCommand);
  click(kCheckCommand);  // while the first still runs: greyed, and no second check
  EXPECT_EQ(menu_texts(0), (std::vector<std::string>{"Check for updates", "-", "Open Kiv"}));
  EXPECT_EQ(menu_texts(1), (std::vector<std::string>{"Checking for updates\u2026 (greyed)", "-", "Open Kiv"}));
  EXPECT_EQ(workers_.waiting(), 1u);
  drain();
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], (BoxRequest{"You\u2019re using the latest Kiv (0.1.9).", "Kiv updates"}));
  EXPECT_EQ(host_.tip(), "Kiv Keyboard");
  EXPECT_TRUE(host_.balloon_titles().empty());
}

TEST_F(TrayUpdaterTest, AManualCheckThatFailsShowsTheError) {
  use("404");
  tray().start();
  drain();
  EXPECT_TRUE(host_.boxes.empty());  // the automatic one is quiet
  click(kCheckCommand);
  // Only the manual flag differs from the check at the start, so the one box must come from the
  // click.
  drain();
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, kCheckFailedText);
  EXPECT_EQ(host_.boxes[0].icon, BoxIcon::kInformation);
}

TEST_F(TrayUpdaterTest, AStagedUpdateOffersTheRestartAndIsAnnouncedOnce) {
  use("good");
  tray().start();
  drain();
  EXPECT_EQ(host_.tip(), kReadyTip);
  EXPECT_EQ(host_.balloon_titles(), (std::vector<std::string>{"Kiv 0.2.0 is ready"}));
  click(std::nullopt);
  EXPECT_EQ(menu_texts(0), (std::vector<std::string>{"Restart to update (Kiv 0.2.0)", "-", "Open Kiv"}));

  // Each hour brings another check that finds the same staged version, and the balloon count must
  // stay at one.
  pass(hours(1));
  pass(hours(1));
  EXPECT_EQ(host_.balloon_titles().size(), 1u);
  EXPECT_EQ(host_.tip(), kReadyTip);

  // The shell restarts: the icon comes back with the tooltip of now.
  send({TrayMessage::Kind::kShellRestarted, 0});
  EXPECT_EQ(host_.added.back(), core::utf8_to_utf16(kReadyTip));
}

TEST_F(TrayUpdaterTest, AReleaseThatCannotBeDownloadedIsAnnouncedAsAvailableOnce) {
  use("installer-404");
  tray().start();
  // The release is found but its installer is not, so nothing is staged: the balloon says
  // "available" and the menu keeps its plain check item.
  drain();
  pass(hours(1));
  EXPECT_EQ(host_.balloon_titles(), (std::vector<std::string>{"Kiv 0.2.0 is available"}));
  click(std::nullopt);
  EXPECT_EQ(menu_texts(0)[0], "Check for updates");
}

TEST_F(TrayUpdaterTest, AnUpdateStagedOnDiskIsOfferedBeforeAnyCheck) {
  use("good");
  {
    // A separate updater stages the release into the shared folder, as an earlier run would. The
    // tray's own check then gets a 404, so the menu can only know of the update from the folder.
    Updater first(web_, locks_, timeouts_, [this](std::string_view) { return std::optional(base_); }, folder_);
    ASSERT_TRUE(first.check_and_download_update().ok());
  }
  use("404");
  tray().start();
  drain();
  click(std::nullopt);
  EXPECT_EQ(menu_texts(0)[0], "Restart to update (Kiv 0.2.0)");
  EXPECT_EQ(host_.tip(), "Kiv Keyboard");  // until a check finds it
}

TEST_F(TrayUpdaterTest, AManualCheckThatStagesInstallsAtOnceAndEndsTheLoop) {
  use("404");
  confirm_installs();
  processes_.listing = "\"kiv.exe\",\"10\"\n\"KIV.EXE\",\"11\"\n";
  tray().start();
  drain();
  // The automatic check has failed and staged nothing; the site changes only now, so the manual
  // check does both the download and the install.
  use("good");
  click(kCheckCommand);
  drain();
  EXPECT_TRUE(loop_.quit_called());
  EXPECT_TRUE(host_.boxes.empty());
  // The process listing set above is what makes the record say that the settings window was open.
  EXPECT_EQ(read_after_update(read(folder_ / kAfterUpdateFile))->window, true);
  tray().finish();
  EXPECT_EQ(host_.removed, 1);
}

TEST_F(TrayUpdaterTest, AFailedInstallFromTheMenuShowsItsErrorAndTheTrayGoesOn) {
  use("good");
  // The scheduled task ends with status 1, so the request turns to the elevated step. Its refusal
  // must end in an error box, with the loop still running.
  runner_.script("schtasks", {true, 1, ""});
  admin_.set_elevated({});  // declined
  tray().start();
  drain();
  click(kRestartCommand);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], (BoxRequest{std::string(kElevationRefusedText), "Kiv updates", BoxIcon::kError}));
  EXPECT_FALSE(loop_.quit_called());
}

TEST_F(TrayUpdaterTest, TheInstallWaitHoldsTheLoopForItsTwoMinutes) {
  use("good");
  runner_.script("schtasks", {true, 0, ""});  // the step never answers
  tray().start();
  drain();
  // Copied before the click, so the ticks that fall due during the wait can be told from earlier
  // ones.
  const auto fired = loop_.fired();
  const auto before = clock_.monotonic.now();
  click(kRestartCommand);
  // The wait runs on the virtual clock, so two minutes pass here without the test taking that
  // long.
  EXPECT_GE(clock_.monotonic.now() - before, seconds(120));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, no_confirmation_text());
  // The announcement timer whose ticks passed meanwhile fires once.
  loop_.run_for(milliseconds(0), handler());
  // Four 30-second ticks fall due in 120 seconds, but they are merged into one, so the count rises
  // by one. Without an earlier entry the expected count is 1.
  EXPECT_EQ(loop_.fired()[2], fired.count(2) ? fired.at(2) + 1 : 1);
}

TEST_F(TrayUpdaterTest, AWorkerThatCannotStartLeavesNoCheckBlocked) {
  workers_.refuse = true;
  tray().start();
  // A flag left set after a refused start would make each later start of that kind return at once,
  // so both must be cleared.
  EXPECT_FALSE(tray().state().checking_update.load());
  EXPECT_FALSE(tray().state().fetching_announcement.load());
  workers_.refuse = false;
  click(std::nullopt);
  EXPECT_EQ(menu_texts(0)[0], "Check for updates");
  pass(seconds(30));
  // Refused starts are not counted, and the hourly check is not due after 30 seconds, so the
  // single start is the poll's.
  EXPECT_EQ(workers_.started, 1);  // the poll started again
}

TEST_F(TrayUpdaterTest, AnAnnouncementIsShownOncePerIdAndAgainAfterARefusal) {
  base_ = site().http_base();  // the announcements are below the bare base
  // The update check gets a 404 here, so that no release balloon mixes with the announcement
  // titles.
  site().set_scenario({{"path", "/kiv-keyboard/latest.json"}, {"status", 404}});
  site().set_modes({{"broadcasts", {{"mode", "valid"}, {"now", kNow}}}});
  host_.accepts = false;
  tray().start();
  drain();
  EXPECT_EQ(host_.balloon_titles(), (std::vector<std::string>{"Kiv 0.2.0 is here"}));  // refused
  host_.accepts = true;
  pass(seconds(30));
  pass(seconds(30));
  pass(seconds(30));
  // The host lists a refused balloon too. The first entry is the refusal, the second the accepted
  // repeat, and the two polls after that add none because the id now counts as shown.
  EXPECT_EQ(host_.balloon_titles(), (std::vector<std::string>{"Kiv 0.2.0 is here", "Kiv 0.2.0 is here"}));
}

TEST_F(TrayUpdaterTest, IconEventsAndTheEndOfTheSession) {
  tray().start();
  send({TrayMessage::Kind::kIcon, kIconBalloonClick});
  EXPECT_EQ(opened_, 1);
  click(kOpenCommand);
  EXPECT_EQ(opened_, 2);
  for (const uint32_t event : {kIconKeySelect, kIconContextMenu}) send({TrayMessage::Kind::kIcon, event});
  send({TrayMessage::Kind::kIcon, 0x200});  // a mouse move
  // One menu comes from the click and one each from the two events in the loop; the balloon click
  // and the mouse move show none.
  EXPECT_EQ(host_.menus.size(), 3u);

  // A value of 0 means the session is not ending after all, so nothing may happen. With 1 the icon
  // is removed and the process ends with status 0.
  send({TrayMessage::Kind::kEndSession, 0});
  EXPECT_EQ(ended_, std::nullopt);
  send({TrayMessage::Kind::kEndSession, 1});
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(host_.removed, 1);

  send({TrayMessage::Kind::kClose, 0});
  EXPECT_TRUE(loop_.quit_called());
}

TEST(TrayTexts, ExactForTheMenuAndTheChecks) {
  EXPECT_EQ(restart_item_text("0.2.0"), "Restart to update (Kiv 0.2.0)");
  EXPECT_EQ(latest_version_text(), "You\u2019re using the latest Kiv (0.1.9).");
  EXPECT_EQ(kCheckingItem, "Checking for updates\u2026");
}

}  // namespace
}  // namespace kiv::app
