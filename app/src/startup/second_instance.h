// What the running settings window does with a later start's command line,
// and the sign-in link that a start may carry: the browser's
// "kiv://signed-in?..." address after a sign-in, which finishes the sign-in
// instead of showing a page.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/state/application.h"
#include "app/src/state/window_services.h"

namespace kiv::app {

// The first argument, program path included, that is longer than 14 bytes
// and begins with "kiv://signed-in", copied whole.
std::optional<std::string> find_signed_in_link(std::span<const std::string> args);

// Brings the main window to the front when there is one, then finishes the
// sign-in on a detached thread of its own.
void open_signed_in_link(Application& app, WindowServices& services, const std::string& link);

// Main thread of the running window, for each later start in turn: a start
// with a sign-in link finishes the sign-in and sends no "navigate";
// otherwise the main window comes to the front and the page gets
// "navigate" with the start's launch options. Without a main window
// nothing happens. The working folder is not used.
void on_second_instance(Application& app, WindowServices& services, const std::vector<std::string>& args,
                        const std::string& cwd);

// Starts a detached thread with the default stack size. A thread that
// cannot be started ends the process: the window cannot do without it.
void start_detached(std::string_view what, std::function<void()> body);

}  // namespace kiv::app
