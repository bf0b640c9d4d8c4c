#include "dictation/src/config_file.h"

#include <system_error>

#include "core/src/base/file_io.h"
#include "dictation/src/os_error.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace kiv::dictation {

namespace fs = std::filesystem;

namespace {

// The load of an existing file, told apart from a file that cannot be read
// at all (which a save replaces without setting it aside).
struct Loaded {
  core::Result<Config> config;
  bool readable;
};

Loaded load_from(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::status(path, ec))) return {default_config(), true};
  core::Result<std::string> text = core::read_text_file(path);
  if (!text) {
    const core::Error& error = text.error();
    return {core::Error{error.code, "the dictation settings " + core::describe_file_error(error)},
            error.code == core::ErrorCode::NotUtf8};
  }
  core::Result<Config> config = read_config(*text);
  if (!config) return {config.take_error(), true};
  if (std::optional<std::string_view> broken = validate_config(*config)) {
    return {core::Error::invalid(std::string(*broken)), true};
  }
  return {std::move(config), true};
}

long process_id() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

}  // namespace

fs::path dictation_home(const core::EnvLookup& env) {
  if (std::optional<std::string> home = env(kHomeVariable)) return fs::path(*home);
  return core::user_folder(env) / "dictation";
}

fs::path config_path(const core::EnvLookup& env) { return dictation_home(env) / kConfigFile; }

fs::path models_folder(const core::EnvLookup& env) { return dictation_home(env) / kModelsFolder; }

core::Result<Config> load_config(const core::EnvLookup& env) {
  return std::move(load_from(config_path(env)).config);
}

core::Status save_config(const Config& config, const core::EnvLookup& env) {
  const fs::path home = dictation_home(env);
  const fs::path target = home / kConfigFile;
  std::error_code ec;
  if (!home.empty()) fs::create_directories(home, ec);
  if (ec) return core::Error::io(os_error_text(ec));

  Loaded existing = load_from(target);
  if (!existing.config && existing.readable) {
    core::Result<fs::path> aside = core::set_aside(target);
    if (!aside) return aside.take_error();
  }

  // The temporary file keeps the dictation home's own name for it; it is
  // written whole and flushed before the one rename puts it in place.
  const fs::path temp = home / ("config-" + std::to_string(process_id()) + ".tmp");
  if (core::Status st = core::replace_file(temp, write_config(config)); !st) return st;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return core::Error::io(os_error_text(ec));
  }
  return {};
}

}  // namespace kiv::dictation
