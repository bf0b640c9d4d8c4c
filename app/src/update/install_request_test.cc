/*
 * Checks the record, the result's name and format, and the whole request against a real folder
 * with faked locks, clock, tools and elevation. The fixture plays the elevated step through hooks
 * that write the result file the moment the step is started, so a good answer is there at the
 * first poll. Time passes only on the fake clock, which lets the tests measure the 120-second wait
 * without spending it. A fixed request id makes the result's path known in advance.
 */
#include "app/src/update/install_request.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

#include "app/src/online/site.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/testing/fake_system.h"
#include "app/src/update/staging.h"
#include "app/src/window/scripted_admin.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;
using testing::FakeToolRunner;

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;
using Argv = std::vector<std::string>;

// Already in canonical form, so it appears unchanged in the record and in the result's file name.
constexpr std::string_view kId = "3f2b8c1e-5d4a-4f6b-9c7d-1a2b3c4d5e6f";

TEST(AfterUpdateRecord, WrittenCompactWindowFirst) {
  EXPECT_EQ(after_update_json({true, std::string(kId)}),
            R"({"window":true,"request":")" + std::string(kId) + "\"}");
  struct Case {
    const char* text;
    std::optional<AfterUpdate> read;
  };
  // The first three are read: an unknown member is skipped, a missing request becomes empty, and
  // the array goes by position. The rest are refused: no window, window given twice, a text where
  // a boolean is due, and no JSON at all.
  const Case cases[] = {
      {R"({"request":"r","window":false,"x":1})", AfterUpdate{false, "r"}},
      {R"({"window":true})", AfterUpdate{true, ""}},
      {R"([true,"r"])", AfterUpdate{true, "r"}},
      {R"({"request":"r"})", std::nullopt},
      {R"({"window":true,"window":false})", std::nullopt},
      {R"({"window":"yes"})", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    core::Result<AfterUpdate> read = read_after_update(c.text);
    EXPECT_EQ(read.ok(), c.read.has_value());
    // Both sides are tested, so that a mismatch fails the line above without reading a value that
    // is not there.
    if (read.ok() && c.read) {
      EXPECT_EQ(*read, *c.read);
    }
  }
}

TEST(InstallResultPath, OnlyTheCanonicalIdReachesTheName) {
  const fs::path folder = "/u/Updates";
  const fs::path expected = folder / ("install-result-" + std::string(kId) + ".json");
  // Upper case, no hyphens, braces and the prefix in mixed case all have to lead to the same file.
  for (const std::string& id : {std::string(kId), std::string("3F2B8C1E-5D4A-4F6B-9C7D-1A2B3C4D5E6F"),
                               std::string("3f2b8c1e5d4a4f6b9c7d1a2b3c4d5e6f"), "{" + std::string(kId) + "}",
                               "URN:uuid:" + std::string(kId)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(install_result_path(folder, id), expected);
  }
  // The fourth is one digit short at 35 characters, and the last has braces around an id without
  // hyphens. "../../x" would otherwise lead out of the updates folder.
  for (const char* bad : {"", "x", "../../x", "3f2b8c1e-5d4a-4f6b-9c7d-1a2b3c4d5e6", "{3f2b8c1e5d4a4f6b9c7d1a2b3c4d5e6f}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(install_result_path(folder, bad));
  }
}

TEST(ReadInstallResult, NullOrAText) {
  // The fallback "x" differs from nullopt, so a parse error cannot pass for a null result.
  EXPECT_EQ(read_install_result("null").value_or("x"), std::nullopt);
  EXPECT_EQ(read_install_result(" \r\nnull\n").value_or("x"), std::nullopt);
  EXPECT_EQ(read_install_result("\"No valid staged update exists.\"").value_or(std::nullopt),
            "No valid staged update exists.");
  // "\"partial" and the empty text are what a reader may meet while the file is still being
  // written.
  for (const char* bad : {"5", "{}", "nullx", "\"partial", "", "[null]"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(read_install_result(bad).ok());
  }
}

class InstallRequestTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The step takes only a folder that is its own canonical path.
    folder_ = fs::canonical(dir_) / "Updates";
    write(installer_path(folder_, "0.2.0"), "MZ");
    // The update counts as staged only with both this record and the installer file it names; a
    // test below removes the installer to show it.
    ASSERT_TRUE(write_ready(folder_, {"0.2.0", std::nullopt, path_text(installer_path(folder_, "0.2.0"))}));
    result_ = *install_result_path(folder_, kId);
    runner_.script("schtasks", {true, 0, ""});
    // The elevated step: writes the result file once it is started.
    auto step = [this] {
      // step_writes_ is read when the hook runs, so a test can change it between requests. With
      // nullopt the step starts but never answers.
      if (step_writes_) write(result_, *step_writes_);
    };
    runner_.on_run = [step](const Argv&) { step(); };
    admin_.set_elevated([step] {
      step();
      return 0;
    });
  }

  core::Status request(bool window = true) { return request_from(folder_, window); }
  core::Status request_from(const fs::path& folder, bool window = true) {
    // Each request gets a new requester, so whatever carries over between two requests of a test
    // lies in the fakes and the folder.
    InstallRequester requester(locks_, clock_, tools_, admin_, *files_, folder, "/opt/kiv/kiv",
                               [] { return std::string(kId); });
    return requester.request_update_install(window);
  }
  // Success becomes a text as well, so one comparison covers both outcomes and a failure shows the
  // actual message.
  std::string error_of(const core::Status& status) { return status.ok() ? "(success)" : status.error().detail; }

  fs::path folder_;
  fs::path result_;
  std::optional<std::string> step_writes_ = "null\n";
  FakeNamedLocks locks_;
  core::testing::FakeMonotonicClock clock_;
  FakeToolRunner runner_;
  SystemTools tools_{fs::path("/win"), runner_};
  ScriptedAdminRunner admin_;
  std::unique_ptr<InstallFiles> files_ = system_install_files();
};

TEST_F(InstallRequestTest, AFolderTheStepWouldRefuseIsRefusedAtOnce) {
  // Staged through the link, as the program that sees the link stages.
  const fs::path link = fs::canonical(dir_) / "Link";
  fs::create_directory(dir_ / "Elsewhere");
  std::error_code linked;
  // The error_code overload lets the test go on without the link where none can be made.
  fs::create_directory_symlink(fs::canonical(dir_) / "Elsewhere", link, linked);
  // Names the very folder that SetUp staged, but not in canonical spelling, which alone must be
  // enough for a refusal.
  const fs::path roundabout = folder_ / ".." / "Updates";
  std::vector<fs::path> folders = {roundabout};
  // Windows makes a folder link only with the right to (wine not at all).
  if (!linked) folders.push_back(link);
  else std::cout << "no folder link can be made here (" << linked.message() << "): only the roundabout path is tried\n";
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder);
    // The update is fully staged in each folder, so the refusal cannot come from the earlier check
    // for a downloaded update.
    write(installer_path(folder, "0.2.0"), "MZ");
    ASSERT_TRUE(write_ready(folder, {"0.2.0", std::nullopt, path_text(installer_path(folder, "0.2.0"))}));
    const std::string error = error_of(request_from(folder));
    EXPECT_TRUE(error.starts_with("The updates folder is unsafe: ")) << error;
    EXPECT_FALSE(fs::exists(folder / kAfterUpdateFile));
    EXPECT_TRUE(runner_.calls().empty());
    EXPECT_TRUE(admin_.starts().empty());
    EXPECT_EQ(clock_.slept(), std::chrono::milliseconds(0));  // no wait for a step that would not answer
  }
  if (!linked) {
    EXPECT_EQ(error_of(request_from(link)), "The updates folder is unsafe: " + path_text(link) + " is a link");
  }
}

TEST_F(InstallRequestTest, TheScheduledTaskStartsTheStep) {
  EXPECT_EQ(error_of(request(false)), "(success)");
  EXPECT_EQ(runner_.calls(), (std::vector<Argv>{{"schtasks", "/Run", "/TN", "Kiv Keyboard update"}}));
  EXPECT_TRUE(admin_.starts().empty());
  EXPECT_EQ(read(folder_ / kAfterUpdateFile), R"({"window":false,"request":")" + std::string(kId) + "\"}");
  // The result is removed once read, so it is not left behind for a later request.
  EXPECT_FALSE(fs::exists(result_));
  EXPECT_EQ(locks_.log(), (std::vector<std::string>{"acquire InstallRequest 0", "release InstallRequest"}));
}

TEST_F(InstallRequestTest, WithoutTheTaskTheElevationPromptIsAsked) {
  // The tool starts but exits with 1, which must lead to the prompt just as a tool that cannot
  // start does.
  runner_.script("schtasks", {true, 1, ""});
  EXPECT_EQ(error_of(request()), "(success)");
  EXPECT_EQ(admin_.starts(),
            (std::vector<Argv>{{"/opt/kiv/kiv", "--install-update", "--from", path_text(folder_)}}));

  runner_.script("schtasks", {});  // not startable at all
  admin_.set_elevated({});  // declined
  EXPECT_EQ(error_of(request()), kElevationRefusedText);
  // The total covers both requests: the first found its answer at the first poll, and the second
  // was refused before any wait.
  EXPECT_EQ(clock_.slept(), std::chrono::milliseconds(0));  // refused at once
}

TEST_F(InstallRequestTest, WhatTheStepWrites) {
  struct Case {
    std::optional<std::string> bytes;
    std::string outcome;
    bool file_stays;
  };
  const Case cases[] = {
      {" null ", "(success)", false},
      {"\"Update checksum verification failed. Nothing was installed.\"",
       "Update checksum verification failed. Nothing was installed.", false},
      {"5", no_confirmation_text(), true},
      {"{}", no_confirmation_text(), true},
      {"nullx", no_confirmation_text(), true},
      {"\"The installer could", no_confirmation_text(), true},
      {std::nullopt, no_confirmation_text(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.value_or("(nothing)"));
    // Results that cannot be read stay on disk, so each case clears the one before it. Otherwise
    // the last case, where nothing is written, would find the broken text of its predecessor.
    fs::remove(result_);
    step_writes_ = c.bytes;
    // The fake clock adds up its sleeps over all cases, so only the difference belongs to this
    // one.
    const auto slept = clock_.slept();
    EXPECT_EQ(error_of(request()), c.outcome);
    EXPECT_EQ(fs::exists(result_), c.file_stays);
    if (c.outcome == no_confirmation_text()) {
      // Exactly 120 seconds, since 1200 polls of 100 ms meet the deadline without overshooting it.
      EXPECT_EQ(clock_.slept() - slept, std::chrono::seconds(120));
    }
  }
  EXPECT_EQ(no_confirmation_text(),
            "The installer did not confirm starting. Please try again or download Kiv from " +
                std::string(builtin_site_host()) + ".");
}

TEST_F(InstallRequestTest, RefusalsBeforeAnythingStarts) {
  // A marker instead of a real record: while it still reads "earlier", the refused request has
  // written nothing.
  write(folder_ / kAfterUpdateFile, "earlier");
  locks_.set_busy("InstallRequest");
  EXPECT_EQ(error_of(request()), kLockBusy);
  EXPECT_EQ(read(folder_ / kAfterUpdateFile), "earlier");
  locks_.clear("InstallRequest");

  // The ready record stays, but without its installer the update no longer counts as downloaded.
  fs::remove(installer_path(folder_, "0.2.0"));
  EXPECT_EQ(error_of(request()), kNotDownloadedText);
  EXPECT_EQ(read(folder_ / kAfterUpdateFile), "earlier");
  EXPECT_TRUE(runner_.calls().empty());
  // A refusal after the lock was taken must release it too, or the next request would be told that
  // another is busy.
  EXPECT_TRUE(locks_.held().empty());
}

TEST_F(InstallRequestTest, AnUnwritableRecordGivesTheSystemsWords) {
  // A file cannot be renamed over a folder, so replacing the record fails on every system.
  fs::create_directories(folder_ / kAfterUpdateFile);  // a folder in the way
  const std::string error = error_of(request());
  // Only the fixed part of the message is compared, because the system's own words and number
  // differ between platforms.
  EXPECT_NE(error.find("(os error "), std::string::npos) << error;
  // Without a record the step would not learn this request's id, so it must not be started.
  EXPECT_TRUE(runner_.calls().empty());
}

}  // namespace
}  // namespace kiv::app
