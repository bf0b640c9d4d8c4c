/*
 * Runs the checks in turn on one prepared companion plan, where the first failing check sets the
 * reason and returns, so only a start that passes them all yields a worker.
 */
#include "dictation/src/start_plan.h"

namespace kiv::dictation {

namespace fs = std::filesystem;

StartPlan plan_dictation_start(const core::Result<Config>& settings, const fs::path& models_folder,
                               const std::optional<fs::path>& install_dir,
                               const PathExists& exists) {
  std::optional<fs::path> install = install_dir;
  // "/" equals its own root path and is dropped, while "/opt/kiv" has the root "/" and stays.
  if (install && (install->empty() || *install == install->root_path())) install.reset();
  OpenCompanion companion;
  // Set before the checks, so each early return below carries it.
  if (install) companion.program = *install / kCompanionFile;

  if (!settings) {
    companion.reason = OpenCompanion::Reason::kSettings;
    return companion;
  }
  std::optional<fs::path> model = choose_model_file(*settings, models_folder, exists);
  if (!model) {
    companion.reason = OpenCompanion::Reason::kNoModel;
    return companion;
  }
  if (!install || !exists(*install / kWorkerFile)) {
    companion.reason = OpenCompanion::Reason::kNoWorker;
    return companion;
  }
  return StartWorker{*install / kWorkerFile, std::move(*model)};
}

}  // namespace kiv::dictation
