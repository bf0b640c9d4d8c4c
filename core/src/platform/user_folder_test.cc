#include "core/src/platform/user_folder.h"

#include <gtest/gtest.h>

#include <map>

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

TEST(UserFolder, ChoosesTheFirstUsableVariable) {
  struct Case {
    std::map<std::string, std::string> env;
    fs::path expected;
  } cases[] = {
      {{{"APPDATA", "/srv/appdata"}}, "/srv/appdata/Kiv"},
      {{{"APPDATA", "AppData"}, {"HOME", "/home/u"}}, "/home/u/.local/share/Kiv"},
      {{{"APPDATA", "."}, {"XDG_DATA_HOME", "/d"}}, "/d/Kiv"},
      {{{"XDG_DATA_HOME", "/d"}, {"HOME", "/home/u"}}, "/d/Kiv"},
      {{{"APPDATA", ""}, {"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/Kiv"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/Kiv"},
      {{{"HOME", "here"}}, "./Kiv"},
      {{}, "./Kiv"},
  };
  for (const auto& c : cases) EXPECT_EQ(user_folder(env_of(c.env)), c.expected) << c.expected;
}

TEST(UserFolder, RegistryRootUnderTheConfigFolder) {
  EXPECT_EQ(default_registry_root(env_of({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})),
            fs::path("/c/kiv/registry/HKCU"));
  EXPECT_EQ(default_registry_root(env_of({{"XDG_CONFIG_HOME", "c"}, {"HOME", "/h"}})),
            fs::path("/h/.config/kiv/registry/HKCU"));
  EXPECT_EQ(default_registry_root(env_of({{"HOME", ""}})), std::nullopt);
}

}  // namespace
}  // namespace kiv::core
