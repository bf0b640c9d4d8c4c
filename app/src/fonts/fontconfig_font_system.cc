/*
 * Copies fonts on Linux and has fontconfig refresh its cache for the folder it reads. The platform
 * class at the end forwards each call to such a system and keeps the tool runner it needs alive.
 */
#include "app/src/fonts/fontconfig_font_system.h"

#include <string>
#include <system_error>
#include <vector>

#include "app/src/fonts/font_catalogue.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFcCache = "/usr/bin/fc-cache";

}  // namespace

core::Status FontconfigFontSystem::copy_font(const fs::path& from, const fs::path& to) {
  const fs::path temp = core::temp_path_for(to);
  std::error_code ec;
  // The font gets its final name only once it is complete. Either step leaves its error in ec.
  if (fs::copy_file(from, temp, ec)) fs::rename(temp, to, ec);
  if (!ec) return {};
  // A second code keeps the clean-up from overwriting the error that is reported below.
  std::error_code ignored;
  fs::remove(temp, ignored);
  return core::file_error(to, ec.value());
}

void FontconfigFontSystem::add_font(const fs::path& path) {
  // Only files directly in the folder count; one in a subfolder has another parent path and starts
  // no tool.
  if (!folder_ || path.parent_path() != *folder_) return;
  const std::vector<std::string> args = {folder_->string()};
  (void)runner_.run(kFcCache, args, false);
}

namespace {

// Owns the runner that it lends to the fontconfig system.
class PlatformFontSystem final : public FontSystem {
 public:
  core::Status copy_font(const fs::path& from, const fs::path& to) override { return fonts_.copy_font(from, to); }
  void add_font(const fs::path& path) override { fonts_.add_font(path); }
  void remove_font(const fs::path& path) override { fonts_.remove_font(path); }
  void announce_change() override { fonts_.announce_change(); }

 private:
  // Must stay above fonts_, which takes a reference to the runner: members are built in this order
  // and destroyed in reverse.
  std::unique_ptr<ToolRunner> runner_ = system_tool_runner();
  FontconfigFontSystem fonts_{*runner_, fontconfig_user_folder(core::process_environment())};
};

}  // namespace

std::unique_ptr<FontSystem> platform_font_system() { return std::make_unique<PlatformFontSystem>(); }

}  // namespace kiv::app
