/*
 * Runs the install step against a scratch folder, a fake site and fake locks, then checks what it
 * leaves behind. SetUp() arranges a run that would succeed: a request file, a staged installer and
 * a published manifest whose digest matches that installer. A test changes what it needs, calls
 * run() and compares the outcome, the result file, the recorded starts and the lock log. Order
 * matters, because stage() computes the digest that publish() then sends. The last test calls
 * check_staging_folder() on its own, without the fixture.
 */
#include "app/src/modes/install_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "app/src/online/web_client.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/update/install_request.h"
#include "app/src/update/staging.h"
#include "core/src/base/os.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;
using json = nlohmann::json;

// In canonical form, lower case without braces, because the result file's name is built from it.
constexpr char kRequest[] = "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b";

// The platform's files, with every start recorded; a start only happens
// when a test asks for it, so that no installer stand-in outlives a test
// that does not wait for it.
class RecordingFiles final : public InstallFiles {
 public:
  core::Result<std::unique_ptr<RequesterFolder>> open_requester_folder(const fs::path& folder) override {
    return real_->open_requester_folder(folder);
  }
  core::Result<fs::path> canonical(const fs::path& path) override { return real_->canonical(path); }
  // The call is recorded before anything runs, with the program's path first and its arguments
  // after it, so a start that fails is still found in `starts`. With really_start off it reports
  // success and runs nothing.
  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    std::vector<std::string> call{program.string()};
    call.insert(call.end(), args.begin(), args.end());
    starts.push_back(call);
    return really_start ? real_->start(program, args) : core::Status();
  }
  bool really_start = false;
  std::vector<std::vector<std::string>> starts;

 private:
  std::unique_ptr<InstallFiles> real_ = system_install_files();
};

// Public, so that the cases of a table can arrange it.
class InstallStepTest : public testing::FakeSiteTest {
 public:
  void SetUp() override {
    FakeSiteTest::SetUp();
    // The step refuses an updates folder that is not canonical, so a scratch folder reached
    // through a link would fail every run that should succeed.
    dir_ = fs::canonical(core::testing::scratch_folder());
    fs::create_directories(dir_ / "Kiv");
    program_ = dir_ / "Kiv" / "kiv";
    updates_ = dir_ / "user" / "Updates";
    // The request the step answers; without a valid id in it the step writes no result at all.
    write(updates_ / kAfterUpdateFile, after_update_json({false, kRequest}));
    // The installer stand-in writes its arguments, one a line.
    stage("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir_ / "argv.log").string() + "'\n");
    // Must follow stage(), which sets digest_.
    publish("0.2.0", digest_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // ready.json and the installer of 0.2.0 in the user's folder.
  void stage(const std::string& installer) {
    write(installer_path(updates_, "0.2.0"), installer);
    ASSERT_TRUE(write_ready(updates_, {"0.2.0", std::nullopt, path_text(installer_path(updates_, "0.2.0"))}));
    // Taken from the file as staged, so a test that stages other bytes must publish again or the
    // digests differ.
    digest_ = *file_sha256(installer_path(updates_, "0.2.0"));
  }
  // With no sha256 the key is left out of the manifest altogether. The .invalid hosts never
  // resolve, so an attempt to fetch the installer again could not succeed.
  void publish(const std::string& version, std::optional<std::string> sha256) {
    json windows = {{"version", version}, {"download", "https://example.invalid/download"},
                    {"file", "https://example.invalid/setup.exe"}};
    if (sha256) windows["sha256"] = *sha256;
    site().set_scenario({{"path", "/step/kiv-keyboard/latest.json"}, {"body", json{{"windows", windows}}.dump()}});
  }

  InstallOutcome run(const fs::path& updates) {
    // The "/step" prefix makes the manifest request arrive as /step/kiv-keyboard/latest.json, the
    // path that publish() sets up.
    const InstallStepParts parts{locks_, web_, timeouts_, files_, site().http_base() + "/step", updates, program_};
    return run_install_step(parts);
  }
  InstallOutcome run() { return run(updates_); }

  fs::path staging() const { return dir_ / "Kiv" / "Updates"; }
  fs::path copy() const { return installer_path(staging(), "0.2.0"); }
  // Dereferenced unchecked: kRequest is a valid id, so there is a path.
  std::string result() const { return read(*install_result_path(updates_, kRequest)); }
  // A failure text as the result file holds it, a JSON string with its quotes; success is the bare
  // word null.
  static std::string quoted(std::string_view text) { return json(text).dump(); }

  // The installer stand-in's arguments, once it has run (it is not waited
  // for by the step).
  std::string installer_argv() const {
    const fs::path log = dir_ / "argv.log";
    // Polls at most 500 times, 10 ms apart, so about 5 seconds; after that the caller's comparison
    // fails on whatever was read.
    for (int i = 0; i < 500 && read(log).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return read(log);
  }

  fs::path dir_;
  fs::path program_;
  fs::path updates_;
  std::string digest_;
  // Declared before web_, which is bound to the object it owns; members are initialised in
  // declaration order.
  std::unique_ptr<WebClient> web_owner_ = system_web_client(std::string(builtin_trust_pem()), std::chrono::seconds(5));
  WebClient& web_ = *web_owner_;
  FakeNamedLocks locks_;
  // A fifth of the usual time-outs, so that a request without an answer does not hold up the
  // tests.
  Timeouts timeouts_ = Timeouts{}.scaled(0.2);
  RecordingFiles files_;
};

TEST_F(InstallStepTest, TheVerifiedCopyStartsAndNullIsTold) {
  files_.really_start = true;
  const InstallOutcome outcome = run();
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.failure, std::nullopt);
  EXPECT_EQ(result(), "null");

  const std::string log = (staging() / "install-0.2.0.log").string();
  EXPECT_EQ(files_.starts, (std::vector<std::vector<std::string>>{
                               {copy().string(), "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/LOG=" + log}}));
  // The recorded call shows what was asked for; this shows that each argument reached the process
  // whole and in order.
  EXPECT_EQ(installer_argv(), "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/LOG=" + log + "\n");
  EXPECT_EQ(file_sha256(copy()), digest_);
  EXPECT_EQ(locks_.log(), (std::vector<std::string>{"acquire Install 0", "release Install"}));
  EXPECT_TRUE(fs::exists(updates_ / kAfterUpdateFile));  // left for the finish step
  // Only the manifest is asked for: the installer comes from the user's folder and is not
  // downloaded again.
  ASSERT_EQ(site().requests().size(), 1u);
  EXPECT_EQ(site().requests()[0]["target"], "/step/kiv-keyboard/latest.json");
}

// Each case spoils one condition of a run that would succeed and expects one exact text, both in
// the outcome and in the result file.
TEST_F(InstallStepTest, EveryRefusalTellsItsOwnText) {
  const struct {
    const char* name;
    std::function<void(InstallStepTest&)> arrange;
    std::string text;
  } cases[] = {
      {"nothing staged", [](InstallStepTest& t) { fs::remove(t.updates_ / kReadyFile); },
       std::string(kNoStagedUpdateText)},
      {"no manifest",
       [](InstallStepTest&) { site().set_scenario({{"path", "/step/kiv-keyboard/latest.json"}, {"status", 404}}); },
       std::string(kManifestChangedText)},
      {"another version published", [](InstallStepTest& t) { t.publish("0.3.0", t.digest_); },
       std::string(kManifestChangedText)},
      {"no digest", [](InstallStepTest& t) { t.publish("0.2.0", std::nullopt); }, std::string(kNoChecksumText)},
      {"a digest one digit short", [](InstallStepTest& t) { t.publish("0.2.0", t.digest_.substr(1)); },
       std::string(kNoChecksumText)},
      {"a digest that is not hex", [](InstallStepTest& t) { t.publish("0.2.0", "g" + t.digest_.substr(1)); },
       std::string(kNoChecksumText)},
      {"no program path", [](InstallStepTest& t) { t.program_.clear(); }, std::string(kNoProgramFolderText)},
      {"a link for the staging folder",
       [](InstallStepTest& t) {
         // The link leads to a real, writable folder, so it is the link itself that has to be
         // refused.
         fs::create_directories(t.dir_ / "elsewhere");
         fs::create_directory_symlink(t.dir_ / "elsewhere", t.staging());
       },
       std::string(kUnsafeStagingText)},
      {"a digest that differs",
       [](InstallStepTest& t) { t.publish("0.2.0", std::string(64, 'a')); }, std::string(kChecksumFailedText)},
      {"the install lock busy", [](InstallStepTest& t) { t.locks_.set_busy("Install"); }, std::string(kLockBusy)},
      {"the install lock unopenable", [](InstallStepTest& t) { t.locks_.set_unopenable("Install"); },
       std::string(kLockOpenFailed)},
      {"an installer that cannot run",
       [](InstallStepTest& t) {
         // Neither a script with an interpreter line nor an executable format, so the system
         // refuses it with error 8. It is published again with its new digest, because otherwise
         // the checksum would stop the run before the start.
         t.stage("not a program");
         t.publish("0.2.0", t.digest_);
       },
       std::string(kInstallerStartPrefix) + "Exec format error (os error 8)"},
      {"a staged installer that is a link",
       [](InstallStepTest& t) {
         // The bytes behind the link still have the published digest, so the run can only fail
         // because the installer's name is a link.
         const fs::path installer = installer_path(t.updates_, "0.2.0");
         fs::rename(installer, t.dir_ / "real.exe");
         fs::create_symlink(t.dir_ / "real.exe", installer);
       },
       "Too many levels of symbolic links (os error 40)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Arranges the folder and the manifest afresh for each case. The members below are not touched
    // by it, so the starts and the lock's state are reset by hand.
    SetUp();
    files_.starts.clear();
    files_.really_start = true;  // only the installer that cannot run gets there
    locks_.clear("Install");
    c.arrange(*this);
    const InstallOutcome outcome = run();
    EXPECT_EQ(outcome.failure, c.text);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(result(), quoted(c.text));
    // Only a verified copy is left, and none ran.
    const std::optional<std::string> left = file_sha256(copy());
    // No copy is fine, as when the run stops before copying. A copy that is there must have the
    // staged digest, so one that failed the check may not stay behind.
    EXPECT_TRUE(!left || *left == digest_);
    // A start that failed is recorded too, which is why the case of the installer that cannot run
    // is let through.
    EXPECT_TRUE(files_.starts.empty() || c.text.starts_with(kInstallerStartPrefix));
    EXPECT_TRUE(locks_.held().empty());
    TearDown();
  }
}

TEST_F(InstallStepTest, ADigestInUpperCaseMatchesAndAnOldCopyIsReplaced) {
  std::string upper = digest_;
  // std::toupper is undefined for negative values, hence the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  publish("0.2.0", upper);
  // The file already at the copy's name has other content, so the digest below matches only if the
  // step overwrote it.
  write(copy(), "an earlier run's copy");
  EXPECT_EQ(run().failure, std::nullopt);
  EXPECT_EQ(file_sha256(copy()), digest_);
  EXPECT_EQ(result(), "null");
}

TEST_F(InstallStepTest, ARequestWithoutAValidIdLeavesNoTrace) {
  // In turn: no file at all, a record without an id, an id that would lead out of the folder if
  // used in a file name, and broken JSON.
  for (const std::string& record : {std::string(), std::string(R"({"window":true})"),
                                   std::string(R"({"window":true,"request":"../../evil"})"), std::string("[")}) {
    SCOPED_TRACE(record);
    fs::remove_all(updates_ / kAfterUpdateFile);
    if (!record.empty()) write(updates_ / kAfterUpdateFile, record);
    const size_t before = core::testing::entry_count(updates_);
    EXPECT_FALSE(run().written);
    // No result and no temporary file was added. The empty lock log below shows that the step gave
    // up before it asked for the lock.
    EXPECT_EQ(core::testing::entry_count(updates_), before);
    EXPECT_TRUE(locks_.log().empty());
    EXPECT_TRUE(files_.starts.empty());
  }
}

TEST_F(InstallStepTest, OnlyTheCanonicalIdNamesTheResultFile) {
  // The same id as kRequest, but in braces and upper case; the result file must still have the
  // plain lower-case name.
  write(updates_ / kAfterUpdateFile, R"({"window":false,"request":"{6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B}"})");
  EXPECT_TRUE(run().written);
  EXPECT_EQ(read(updates_ / (std::string("install-result-") + kRequest + ".json")), "null");
}

TEST_F(InstallStepTest, AnUpdatesFolderThatIsALinkOrNotCanonicalIsNotUsed) {
  fs::create_directory_symlink(updates_, dir_ / "user" / "Link");
  // The first two name the real updates folder, with its valid request, through a link and through
  // "..". The third is a relative path. So the form of the path alone decides.
  for (const fs::path& folder : {dir_ / "user" / "Link", dir_ / "user" / "Updates" / ".." / "Updates",
                                 fs::path("user") / "Updates"}) {
    SCOPED_TRACE(folder);
    const InstallOutcome outcome = run(folder);
    EXPECT_FALSE(outcome.written);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->starts_with("The updates folder is unsafe: ")) << *outcome.failure;
    // Looked up through the real folder, where a result written by way of the link would also
    // appear.
    EXPECT_FALSE(fs::exists(*install_result_path(updates_, kRequest)));
    EXPECT_TRUE(files_.starts.empty());
    EXPECT_FALSE(fs::exists(staging()));
  }
}

TEST_F(InstallStepTest, ALinkPlantedAtTheResultNameIsReplacedNotFollowed) {
  // Every planted link points at this file, so a write that followed one of them would change its
  // "keep".
  write(dir_ / "victim", "keep");
  const fs::path target = *install_result_path(updates_, kRequest);
  fs::create_symlink(dir_ / "victim", target);
  // The temporary sibling's likely names are planted too.
  for (int i = 0; i < 3; ++i) {
    // The name is a dot, the result's file name, the process id, a counter and .tmp. Counters 0 to
    // 2 are taken, so the step has to get past names that already exist without opening them.
    fs::create_symlink(dir_ / "victim", updates_ / ("." + target.filename().string() + "." +
                                                    std::to_string(core::os::process_id()) + "-" + std::to_string(i) + ".tmp"));
  }
  EXPECT_TRUE(run().written);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read(target), "null");
  EXPECT_EQ(read(dir_ / "victim"), "keep");
}

TEST(CheckStagingFolder, TrueWhenThePathsDiffer) {
  using P = std::optional<fs::path>;
  // A true result means a mismatch, so two absent paths count as equal while one absent path does
  // not.
  EXPECT_FALSE(check_staging_folder(P(), P()));
  EXPECT_TRUE(check_staging_folder(P(), P("/a")));
  EXPECT_TRUE(check_staging_folder(P("/a"), P()));
  EXPECT_FALSE(check_staging_folder(P("/a/b"), P("/a/b")));
  // Paths compare element by element, so a doubled separator makes no difference; a missing root,
  // as in the last line, does.
  EXPECT_FALSE(check_staging_folder(P("/a//b"), P("/a/b")));
  EXPECT_TRUE(check_staging_folder(P("/a/b"), P("/a/c")));
  EXPECT_TRUE(check_staging_folder(P("a/b"), P("/a/b")));
}

}  // namespace
}  // namespace kiv::app
