// The real candidate window and extras panel for kiv-sim --window: each UI
// thread's pop-ups on an X display, drawn with cairo and pango, emoji
// rendered at request time on that thread. The thread's window loop is
// handed to the simulated host (SimHost::set_window_pump), which runs it
// while it waits; a window's notices (the emoji it waits for, the
// clipboard history) are posts to that loop.
//
// Made by the library's composition root on Linux when the host asks for
// windows; one per process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "candidate/src/clipboard_history.h"
#include "core/src/platform/registry_mirror.h"
#include "tsf/src/linux/sim_host.h"
#include "tsf/src/popup_host.h"

namespace kiv::tsf {

std::unique_ptr<PopupHost> sim_window_popups(std::shared_ptr<HostLink> link, std::uint32_t dpi,
                                             std::filesystem::path install_dir,
                                             std::shared_ptr<const core::RegistryMirror> registry,
                                             std::shared_ptr<candidate::ClipboardHistory> history);

}  // namespace kiv::tsf
