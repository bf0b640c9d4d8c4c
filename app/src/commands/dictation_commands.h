// The dictation page's commands: `dictation_info` (the worker's catalog of
// speech models), `dictation_install` (a model downloaded or imported by
// the worker, its progress sent to the page as "dictation-progress"
// events) and `dictation_save` (config.json of the dictation home).
//
// The first two are pool tasks: each call starts a worker of its own,
// `kiv-dictation` beside the program (the shell's resource folder, so a
// test puts a stand-in there), and blocks a thread of the blocking pool
// until it has ended; several may run at once. `dictation_save` is
// immediate. The dictation home is found from the environment as the
// worker and the text service find it.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/commands/command.h"
#include "dictation/src/event.h"

namespace kiv::app {

inline constexpr std::array<std::string_view, 5> kSpeechModelIds = {"small", "turbo", "large", "large-full",
                                                                    "cleanup"};
inline constexpr std::chrono::seconds kCatalogLimit{30};
inline constexpr std::string_view kProgressEvent = "dictation-progress";

// The worker program in the shell's resource folder.
core::Result<std::filesystem::path> dictation_worker_path(WindowShell& shell);

// The catalog the worker prints for "catalog", read whole as one JSON
// value and answered as it is. A worker that has not finished within
// `limit` is ended with everything it started.
Reply dictation_catalog(const std::filesystem::path& worker, std::chrono::milliseconds limit);

// Runs "download ID" or "import ID PATH" (each an argument of its own) and
// hands each event the worker prints to `on_event` as it arrives. Exit 0 is
// success whatever came before; otherwise the last Error event's message,
// or "Model installation failed".
core::Status install_speech_model(const std::filesystem::path& worker, const std::string& id,
                                  const std::optional<std::string>& path,
                                  const std::function<void(const dictation::Event&)>& on_event);

Reply dictation_info(CommandContext& ctx);
Reply dictation_save(CommandContext& ctx);
Reply dictation_install(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kDictationCommands{
    Command{"dictation_info", Runs::kPoolTask, &dictation_info},
    Command{"dictation_save", Runs::kImmediate, &dictation_save},
    Command{"dictation_install", Runs::kPoolTask, &dictation_install},
};

}  // namespace kiv::app
