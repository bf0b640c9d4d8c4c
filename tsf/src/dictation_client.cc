// The dictation client of the library: the dictation home of the process's
// environment, read afresh at every start, and the system's launcher for
// the worker.
#include "dictation/src/config_file.h"
#include "dictation/src/launcher.h"
#include "tsf/src/platform.h"

namespace kiv::tsf {

namespace {

class SystemDictationClient final : public DictationClient {
 public:
  SystemDictationClient()
      : env_(core::process_environment()), launcher_(dictation::make_system_launcher()) {}

  core::Result<dictation::Config> load_config() override { return dictation::load_config(env_); }

  std::filesystem::path models_folder() override { return dictation::models_folder(env_); }

  core::Result<std::unique_ptr<dictation::DictationWorker>> spawn(
      const std::filesystem::path& program) override {
    auto worker = dictation::spawn_worker(*launcher_, program);
    if (!worker.ok()) return worker.take_error();
    return std::unique_ptr<dictation::DictationWorker>(std::move(worker).value());
  }

 private:
  core::EnvLookup env_;
  std::unique_ptr<dictation::WorkerLauncher> launcher_;
};

}  // namespace

std::unique_ptr<DictationClient> system_dictation_client() {
  return std::make_unique<SystemDictationClient>();
}

}  // namespace kiv::tsf
