// What the text service does when the user asks for a new dictation: start
// the worker, or, when dictation is not set up, open the companion
// program's dictation page. A pure decision over values the text service
// gathers on its UI thread (the settings as load_config answered them, the
// model folder, the install folder it found); only `exists` looks at files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/src/base/result.h"
#include "dictation/src/config.h"

namespace kiv::dictation {

#ifdef _WIN32
inline constexpr std::string_view kWorkerFile = "kiv-dictation.exe";
inline constexpr std::string_view kCompanionFile = "kiv.exe";
#else
inline constexpr std::string_view kWorkerFile = "kiv-dictation";
inline constexpr std::string_view kCompanionFile = "kiv";
#endif

struct StartWorker {
  std::filesystem::path worker;      // kWorkerFile in the install folder
  std::filesystem::path model_file;  // the model the worker will load
};

// The companion program, started with "--page" "dictation" and not waited
// for. Without an install folder there is no program to start, and the
// text service does nothing.
struct OpenCompanion {
  enum class Reason { kSettings, kNoModel, kNoWorker };
  Reason reason = Reason::kSettings;
  std::optional<std::filesystem::path> program;
  std::vector<std::string> args = {"--page", "dictation"};
};

using StartPlan = std::variant<StartWorker, OpenCompanion>;

// In this order: settings that did not load, no model file for their
// `model`, no worker program in the install folder each open the companion.
// An empty install folder or one that is a root (a drive root on Windows)
// counts as none: nothing of ours is installed there.
StartPlan plan_dictation_start(const core::Result<Config>& settings,
                               const std::filesystem::path& models_folder,
                               const std::optional<std::filesystem::path>& install_dir,
                               const PathExists& exists = path_exists);

}  // namespace kiv::dictation
