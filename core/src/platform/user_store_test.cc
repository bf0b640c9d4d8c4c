/*
 * Checks which source answers a read, the file or the registry mirror, and which mirror values are
 * ignored. The first tests use a fake store and a fake registry whose count of opens shows whether
 * the mirror was touched at all. The fixture at the end repeats the main paths with real files and
 * the file-backed mirror.
 */
#include "core/src/platform/user_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/src/base/os.h"
#include "core/src/platform/file_registry.h"
#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/fake_registry.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

using testing::FakeFileStore;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kKey(kSharedKeyPath);
const fs::path kSettings = "/u/Kiv/settings.json";

// Mirror stamps are compared through this too: registry_qword(9) has to come back as at(9), so the
// stored number counts milliseconds.
Stamp at(int64_t ms) { return Stamp(milliseconds(ms)); }

// File and mirror hold different texts and stamps (5 and 9), so each result shows which source it
// came from.
TEST(UserStore, AReadableFileIsUsedAndTheMirrorLeftAlone) {
  FakeFileStore files;
  testing::FakeRegistry mirror;
  files.put(kSettings, "{\"file\":1}", at(5));
  mirror.set(kKey, "settings.json", registry_sz("{\"mirror\":1}"));
  mirror.set(kKey, "settings.json.stamp", registry_qword(9));
  EXPECT_EQ(store_read(files, mirror, kSettings), "{\"file\":1}");
  EXPECT_EQ(store_stamp(files, mirror, kSettings), at(5));
  EXPECT_EQ(mirror.opens(), 0);
}

TEST(UserStore, OnlyRefusedAccessLeadsToTheMirror) {
  testing::FakeRegistry mirror;
  mirror.set(kKey, "settings.json", registry_sz("{\"mirror\":1}"));
  mirror.set(kKey, "settings.json.stamp", registry_qword(9));
  // The mirror holds usable values throughout, so a wrong fallback would return text or a stamp
  // here instead of none.
  for (ErrorCode error : {ErrorCode::Missing, ErrorCode::NotUtf8, ErrorCode::Io}) {
    FakeFileStore files;
    files.fail(kSettings, error);
    EXPECT_EQ(store_read(files, mirror, kSettings), std::nullopt);
    EXPECT_EQ(store_stamp(files, mirror, kSettings), std::nullopt);
  }
  EXPECT_EQ(mirror.opens(), 0);
  FakeFileStore bad_bytes;
  // The byte 0xff cannot occur in UTF-8. The file is there and may be opened, so its damaged text
  // must not be replaced by the mirror's copy.
  bad_bytes.put(kSettings, "\xff", at(1));
  EXPECT_EQ(store_read(bad_bytes, mirror, kSettings), std::nullopt);
  EXPECT_EQ(mirror.opens(), 0);

  FakeFileStore denied;
  denied.fail(kSettings, ErrorCode::AccessDenied);
  EXPECT_EQ(store_read(denied, mirror, kSettings), "{\"mirror\":1}");
  EXPECT_EQ(store_stamp(denied, mirror, kSettings), at(9));
}

TEST(UserStore, MirrorValuesThatCountAsAbsent) {
  FakeFileStore files;
  const fs::path dict = "/u/Kiv/user-dictionary.json";
  const fs::path words = "/u/Kiv/english-words.json";
  // The bare folder path is refused as well, so that its read gets past the file store and reaches
  // the check for an empty file name.
  for (const fs::path& p : {kSettings, dict, words, fs::path("/u/Kiv/")}) files.fail(p, ErrorCode::AccessDenied);
  testing::FakeRegistry mirror;
  // The key is not there at all.
  EXPECT_EQ(store_read(files, mirror, kSettings), std::nullopt);
  EXPECT_EQ(store_stamp(files, mirror, kSettings), std::nullopt);

  // A text without a stamp; a stamp as a DWORD or as text; a text as binary.
  mirror.set(kKey, "settings.json", registry_sz("{}"));
  mirror.set(kKey, "user-dictionary.json.stamp", {static_cast<uint32_t>(RegistryType::Dword), "\1\0\0\0"});
  mirror.set(kKey, "english-words.json", {static_cast<uint32_t>(RegistryType::Binary), "[]"});
  mirror.set(kKey, "english-words.json.stamp", registry_sz("1700000000000"));
  EXPECT_EQ(store_read(files, mirror, kSettings), "{}");
  EXPECT_EQ(store_stamp(files, mirror, kSettings), std::nullopt);
  EXPECT_EQ(store_stamp(files, mirror, dict), std::nullopt);
  // The bytes "[]" would pass as text; it is the Binary type that rules the value out.
  EXPECT_EQ(store_read(files, mirror, words), std::nullopt);
  EXPECT_EQ(store_stamp(files, mirror, words), std::nullopt);
  // No file name: nothing to look up.
  mirror.set(kKey, "", registry_sz("{}"));
  // The default value set above holds a valid text, so a lookup under the empty name would have
  // something to find.
  EXPECT_EQ(store_read(files, mirror, "/u/Kiv/"), std::nullopt);
}

// The real file system with the file-backed mirror that the companion
// program writes.
class UserStoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::scratch_folder();
    // The output stream in the tests creates the file but not its folder, so the folder must exist
    // first.
    fs::create_directories(dir_ / "Kiv");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(UserStoreFiles, PosixStoreGivesTextAndModificationTime) {
  const fs::path path = dir_ / "Kiv" / "settings.json";
  // The temporary stream is closed, and its text written out, at the end of this statement. That
  // has to happen before the time is set below, as a later write would change it again.
  std::ofstream(path) << "{\"typingMode\":\"phoneticOnly\"}";
  // Finer than a second, in the 100 ns steps that Windows keeps.
  ASSERT_EQ(os::set_modified(path, 1700000000, 123456700), 0);

  PosixFileStore files;
  FileRegistryMirror mirror(dir_ / "HKCU");
  EXPECT_EQ(store_read(files, mirror, path), "{\"typingMode\":\"phoneticOnly\"}");
  // 1700000000 s and 123456700 ns make 1700000000123456700 ns. The stamp must keep all of it:
  // rounding to milliseconds would lose the last 456700 ns.
  EXPECT_EQ(store_stamp(files, mirror, path), Stamp(std::chrono::nanoseconds(1700000000123456700)));
  EXPECT_EQ(store_read(files, mirror, dir_ / "Kiv" / "missing.json"), std::nullopt);
  EXPECT_EQ(store_stamp(files, mirror, dir_ / "Kiv" / "missing.json"), std::nullopt);
  // Reading a folder as a file counts as Io, not as refused access, so it would not lead to the
  // mirror.
  EXPECT_TRUE(files.read_text(dir_ / "Kiv").failed_with(ErrorCode::Io));
}

TEST_F(UserStoreFiles, DeniedFolderReadsTheFileBackedMirror) {
  // The writes and the mirror below must share this root. The folder of kSettings plays no part in
  // the lookup; only its file name does.
  const fs::path root = dir_ / "HKCU";
  ASSERT_TRUE(write_registry_value(root, kSharedKeyPath, "settings.json", registry_sz("{\"a\":\"আ\"}")).ok());
  ASSERT_TRUE(write_registry_value(root, kSharedKeyPath, "settings.json.stamp", registry_qword(42)).ok());
  FakeFileStore denied;
  denied.fail(kSettings, ErrorCode::AccessDenied);
  FileRegistryMirror mirror(root);
  EXPECT_EQ(store_read(denied, mirror, kSettings), "{\"a\":\"আ\"}");
  EXPECT_EQ(store_stamp(denied, mirror, kSettings), at(42));
}

}  // namespace
}  // namespace kiv::core
