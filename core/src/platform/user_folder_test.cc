#include "core/src/platform/user_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"
#include "core/src/platform/file_registry.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// An absolute path of this system below its root: "/a/b" or "C:\\a\\b".
fs::path absolute(std::string_view below) {
#ifdef _WIN32
  return fs::path("C:\\") / path_from_utf8(below);
#else
  return fs::path("/") / path_from_utf8(below);
#endif
}

TEST(UserFolder, ChoosesTheFirstUsableVariable) {
  const std::string appdata = path_to_utf8(absolute("srv/appdata"));
  const std::string profile = path_to_utf8(absolute("Users/u"));
#ifdef _WIN32
  // Windows has APPDATA, else the profile's AppData\Roaming.
  const fs::path data_home = "./Kiv";
  const fs::path home = "./Kiv";
  const fs::path roaming = absolute("Users/u") / "AppData" / "Roaming" / "Kiv";
#else
  const fs::path data_home = "/d/Kiv";
  const fs::path home = "/home/u/.local/share/Kiv";
  const fs::path roaming = "./Kiv";
#endif
  struct Case {
    std::map<std::string, std::string> env;
    fs::path expected;
  } cases[] = {
      {{{"APPDATA", appdata}}, absolute("srv/appdata") / "Kiv"},
      // A relative APPDATA would put the folder wherever the host runs.
      {{{"APPDATA", "AppData"}, {"HOME", "/home/u"}}, home},
      {{{"APPDATA", "."}, {"USERPROFILE", profile}}, roaming},
      {{{"XDG_DATA_HOME", "/d"}, {"HOME", "/home/u"}}, data_home},
      {{{"APPDATA", ""}, {"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, home},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, home},
      {{{"HOME", "here"}}, "./Kiv"},
      {{}, "./Kiv"},
  };
  for (const auto& c : cases) EXPECT_EQ(user_folder(env_of(c.env)), c.expected) << c.expected;
}

// An APPDATA with a Bangla user name, from the lookup and from the process's
// environment (read in UTF-16 on Windows).
TEST(UserFolder, ABanglaAppDataIsKept) {
  const std::string appdata = path_to_utf8(absolute("Users/রহিম/AppData/Roaming"));
  const std::string expected = path_to_utf8(path_from_utf8(appdata) / "Kiv");
  EXPECT_EQ(path_to_utf8(user_folder(env_of({{"APPDATA", appdata}}))), expected);
  const std::optional<std::string> old = os::environment_variable("APPDATA");
  os::set_environment_variable("APPDATA", appdata);
  EXPECT_EQ(os::environment_variable("APPDATA"), appdata);
  EXPECT_EQ(path_to_utf8(user_folder()), expected);
  os::set_environment_variable("APPDATA", old);
  EXPECT_EQ(os::environment_variable("APPDATA"), old);
}

#ifndef _WIN32
// The file-backed registry stands in for the real one on Linux only.
TEST(UserFolder, RegistryRootUnderTheConfigFolder) {
  EXPECT_EQ(default_registry_root(env_of({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})),
            fs::path("/c/kiv/registry/HKCU"));
  EXPECT_EQ(default_registry_root(env_of({{"XDG_CONFIG_HOME", "c"}, {"HOME", "/h"}})),
            fs::path("/h/.config/kiv/registry/HKCU"));
  EXPECT_EQ(default_registry_root(env_of({{"HOME", ""}})), std::nullopt);
}
#endif

}  // namespace
}  // namespace kiv::core
