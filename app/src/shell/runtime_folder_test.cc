/*
 * Runs the folder code on real scratch folders, with a map in place of the environment. The folder
 * tests check which variable decides and that a fallback with a loosened mode or a link in its
 * place is refused; the file test checks the mode and the contents. Later steps reuse the path an
 * earlier one returned, so their order matters.
 */
#include "app/src/shell/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

// The lambda keeps its own copy of the map, so the lookup outlives this call. A name not in the
// map gives none, like an unset variable.
core::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(RuntimeFolder, TakesXdgRuntimeDir) {
  const fs::path dir = core::testing::scratch_folder() / "run";
  auto folder = runtime_folder(env_of({{"XDG_RUNTIME_DIR", dir.string()}}));
  ASSERT_TRUE(folder.ok()) << folder.error().detail;
  EXPECT_EQ(*folder, dir);
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST(RuntimeFolder, FallbackIsPrivateToTheUser) {
  const fs::path tmp = core::testing::scratch_folder();
  // The relative XDG_RUNTIME_DIR is passed over, which leaves TMPDIR to decide.
  const auto env = env_of({{"TMPDIR", tmp.string()}, {"XDG_RUNTIME_DIR", "relative"}});
  auto folder = runtime_folder(env);
  ASSERT_TRUE(folder.ok()) << folder.error().detail;
  EXPECT_EQ(*folder, tmp / ("kiv-" + std::to_string(::getuid())));
  struct stat st {};
  ASSERT_EQ(::stat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder others may enter, or a link in its place, is refused.
  ASSERT_EQ(::chmod(folder->c_str(), 0755), 0);
  EXPECT_FALSE(runtime_folder(env).ok());
  fs::remove(*folder);
  fs::create_directory(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", *folder);
  EXPECT_FALSE(runtime_folder(env).ok());
}

// The window's forwarding page, written again over a stale one and never
// through a link.
TEST(PrivateFile, IsForThisUserOnly) {
  const fs::path dir = core::testing::scratch_folder();
  core::Result<fs::path> page = write_private_file(dir, "kiv-window-1.html", "first");
  ASSERT_TRUE(page.ok()) << page.error().detail;
  struct stat info{};
  ASSERT_EQ(::stat(page->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(core::testing::read(*page), "first");
  fs::remove(*page);
  // The link's target doesn't exist, so a write that followed the link would create "elsewhere"
  // and fail the check below.
  fs::create_symlink(dir / "elsewhere", *page);
  EXPECT_TRUE(write_private_file(dir, "kiv-window-1.html", "again").ok());
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(core::testing::read(*page), "again");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kiv::app
