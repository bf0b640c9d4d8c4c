// Runs every script in testdata/scripts through the text service in a
// simulated application (the SimApp kiv-sim plays), on the fixture engine
// in a fresh user folder, with the pop-ups shown as kiv-sim's text pop-up
// and time moved by hand. A script is a list of lines; "#" starts a
// comment.
//
//   settings JSON          writes settings.json (read at the next word)
//   file NAME TEXT         writes a file below the user folder
//   app NAME               the application's executable
//   policy granted | refuse-sync | queued | refuse-all
//   text TEXT              the document's text, the caret after it
//   keys STEP...           keys and actions, as kiv-sim's --keys reads them
//   expect document TEXT   the document, composition in [brackets], caret |
//   expect popup TEXT      the candidate window: "TITLE: row [selected]";
//                          "-" when it is hidden
//   expect strip TEXT      its extras strip, items by text, the
//                          selected one in [brackets]
//   expect panel TEXT      the extras panel: "TAB cell N: cells"; "-"
//                          when it is hidden
//   expect clipboard TEXT  the clipboard's formats in order, by name
//                          or number
//   art                    the library lies beside the build's art
//   dictation              the library lies in an installation that holds
//                          the dictation worker, its art and a model; the
//                          next worker started answers the polls below
//   poll EVENT             what that worker's next poll answers: one event
//                          as the worker writes it, "-" for nothing
//   clipboard refuse       the clipboard cannot be opened from now on
//   expect resent TEXT     the keys the last step re-sent; "none"
//   expect eaten yes | no  whether the service ate the last key
//   expect requests FLAGS  edit-session flags the last step asked for
//   expect started TEXT    the last program started; "none"
//   expect note TEXT       what the last step said of itself
#include <gtest/gtest.h>

#include <filesystem>

#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/script_files.h"
#include "dictation/src/event.h"
#include "dictation/src/start_plan.h"
#include "dictation/src/testing/scripted_worker.h"
#include "tsf/src/sim/sim_app.h"
#include "tsf/src/sim/sim_popups.h"
#include "tsf/src/testing/fake_platform.h"
#include "tsf/src/testing/test_apartment.h"

namespace kiv::tsf {
namespace {

namespace fs = std::filesystem;

using core::testing::split_word;

class ScriptRunner {
 public:
  explicit ScriptRunner(fs::path folder)
      : folder_(std::move(folder)),
        link_(std::make_shared<HostLink>(nullptr)),
        fakes_(folder_, testing::Hooks::kTyping, link_),
        app_(ComRef<ComTextInputProcessorEx>::adopt(TextService::create(*fakes_.module))) {
    app_.manager().set_clock(clock_);
    app_.set_waiter([this](std::chrono::steady_clock::duration wait) { clock_->advance(wait); });
    fakes_.dictation->models = folder_ / "dictation" / "models";
    app_.set_user_folder(folder_);
  }
  ~ScriptRunner() { (void)app_.deactivate(); }

  void run(const std::string& script) {
    core::testing::run_script(script, [this](const std::string& command, const std::string& rest) {
      step(command, rest);
    });
  }

 private:
  void start() {
    if (started_) return;
    started_ = true;
    ASSERT_EQ(app_.activate(), kSOk);
    fakes_.warm_up();
  }

  void step(const std::string& command, const std::string& rest) {
    if (command == "settings") {
      core::testing::write(folder_ / "settings.json", rest);
    } else if (command == "file") {
      auto [name, text] = split_word(rest);
      core::testing::write(folder_ / name, text);
    } else if (command == "app") {
      app_.set_application(rest);
    } else if (command == "policy") {
      const sim::LockPolicy policy = rest == "refuse-sync"  ? sim::LockPolicy::kRefuseSync
                                     : rest == "queued"     ? sim::LockPolicy::kQueued
                                     : rest == "refuse-all" ? sim::LockPolicy::kRefuseAll
                                                            : sim::LockPolicy::kGranted;
      app_.document().set_policy(policy);
    } else if (command == "art") {
      fakes_.file->library = fs::path(KIV_ART_PARENT) / "kiv_tsf.so";
    } else if (command == "dictation") {
      const fs::path install = folder_.parent_path() / "install";
      fs::create_directories(install / "art");
      core::testing::write(install / dictation::kWorkerFile, "");
      core::testing::write(fakes_.dictation->models / "ggml-large-v3.bin", "");
      fakes_.file->library = install / "kiv_tsf.so";
      fakes_.dictation->scripts.emplace_back();
      // The worker's own log: an earlier worker's release would end its polls.
      fakes_.dictation->log = std::make_shared<dictation::testing::ScriptedWorkerLog>();
    } else if (command == "poll") {
      ASSERT_FALSE(fakes_.dictation->scripts.empty()) << "poll before dictation";
      std::vector<dictation::Event> batch;
      if (rest != "-") {
        core::Result<dictation::Event> event = dictation::parse_event(rest);
        ASSERT_TRUE(event.ok()) << event.error().detail;
        batch.push_back(std::move(event).value());
      }
      fakes_.dictation->scripts.back().push_back(std::move(batch));
    } else if (command == "clipboard") {
      app_.manager().clipboard().refuse_open = rest == "refuse";
    } else if (command == "text") {
      app_.document().set_text(rest);
    } else if (command == "keys") {
      start();
      auto steps = sim::parse_sim_steps(rest);
      ASSERT_TRUE(steps.ok()) << steps.error().detail;
      for (const sim::SimStep& s : *steps) {
        const sim::SimDocument* document = &app_.document();
        const size_t before = document->requests().size();
        last_ = app_.step(s);
        ASSERT_TRUE(succeeded(last_.hr)) << "failed with " << last_.hr;
        // The requests went to the document that had the focus at the start.
        const auto& all = document->requests();
        requests_.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
      }
    } else if (command == "expect") {
      auto [what, value] = split_word(rest);
      expect(what, value);
    } else {
      FAIL() << "unknown command " << command;
    }
  }

  void expect(const std::string& what, const std::string& value) {
    if (what == "document") {
      EXPECT_EQ(app_.document_line(), value);
    } else if (what == "popup") {
      EXPECT_EQ(app_.popup_line(), value);
    } else if (what == "strip") {
      EXPECT_EQ(strip_line(), value);
    } else if (what == "panel") {
      EXPECT_EQ(panel_line(), value);
    } else if (what == "clipboard") {
      std::string formats;
      for (const sim::SimClipboard::Block& block : app_.manager().clipboard().blocks()) {
        formats += (formats.empty() ? "" : " ") + (block.name.empty() ? std::to_string(block.format) : block.name);
      }
      EXPECT_EQ(formats.empty() ? "empty" : formats, value);
    } else if (what == "resent") {
      EXPECT_EQ(app_.resent_line().empty() ? "none" : app_.resent_line(), value);
    } else if (what == "eaten") {
      EXPECT_EQ(last_.eaten ? "yes" : "no", value);
    } else if (what == "requests") {
      std::string flags;
      for (uint32_t f : requests_) flags += (flags.empty() ? "" : " ") + std::to_string(f);
      EXPECT_EQ(flags.empty() ? "none" : flags, value);
    } else if (what == "started") {
      const auto& started = app_.manager().started_programs();
      EXPECT_EQ(started.empty() ? "none" : started.back(), value);
    } else if (what == "note") {
      EXPECT_EQ(last_.note, value);
    } else {
      FAIL() << "unknown expectation " << what;
    }
  }

  std::string strip_line() const {
    const sim::SimPopups& popups = app_.manager().popups();
    if (!popups.candidates_shown() || !popups.candidates()->strip) return "none";
    const auto& shown = *popups.candidates();
    std::string out;
    for (size_t i = 0; i < shown.strip_items.size(); ++i) {
      const core::ExtrasItem& item = shown.strip_items[i];
      std::string text = item.kind == core::ExtrasKind::Tab ? "tab" + std::to_string(item.tab) : item.text;
      if (shown.strip_selection == i) text = "[" + text + "]";
      if (item.kind == core::ExtrasKind::Tab && text.front() != '[') continue;
      out += (out.empty() ? "" : " ") + text;
    }
    const bool tab_selected = out.find("[tab") != std::string::npos;
    return out.empty() ? "tabs" : tab_selected ? out : out + " tabs";
  }

  std::string panel_line() const {
    const sim::SimPopups& popups = app_.manager().popups();
    if (!popups.panel_shown()) return "-";
    const sim::SimPopups::Panel& panel = *popups.panel();
    std::string out = std::to_string(panel.tab) + " cell " + std::to_string(panel.cell) + ":";
    const size_t shown = std::min<size_t>(panel.cells.size(), 6);
    for (size_t i = 0; i < shown; ++i) out += " " + panel.cells[i];
    if (panel.cells.empty()) out += " " + panel.message;
    return out;
  }

  testing::Apartment apartment_;
  fs::path folder_;
  std::shared_ptr<HostLink> link_;
  testing::TestModule fakes_;
  sim::SimApp app_;
  std::shared_ptr<core::testing::FakeMonotonicClock> clock_ = std::make_shared<core::testing::FakeMonotonicClock>();
  bool started_ = false;
  sim::SimApp::Outcome last_;
  std::vector<uint32_t> requests_;
};

class ServiceScript : public core::testing::ScratchFolder,
                      public ::testing::WithParamInterface<std::string> {};

TEST_P(ServiceScript, Runs) {
  const fs::path path = fs::path(KIV_TESTDATA_DIR) / "scripts" / (GetParam() + ".keys");
  ScriptRunner(dir_ / "Kiv").run(core::testing::read(path));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ServiceScript,
    ::testing::ValuesIn(core::testing::script_names(fs::path(KIV_TESTDATA_DIR) / "scripts",
                                                    ".keys")),
    [](const auto& test) { return core::testing::script_test_name(test.param); });

}  // namespace
}  // namespace kiv::tsf
