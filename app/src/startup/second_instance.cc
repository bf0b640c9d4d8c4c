/*
 * Routes a later start's command line inside the running window. The link search comes first, and
 * a link goes through open_signed_in_link to a detached thread; otherwise the arguments become the
 * payload of a "navigate" event. The sign-in thread holds references to the application and the
 * services, so both must outlive it.
 */
#include "app/src/startup/second_instance.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "app/src/shell/launch_options.h"

namespace kiv::app {

namespace {

constexpr std::string_view kSignedInLink = "kiv://signed-in";

}  // namespace

std::optional<std::string> find_signed_in_link(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    if (arg.size() > 14 && std::string_view(arg).starts_with(kSignedInLink)) return arg;
  }
  return std::nullopt;
}

void start_detached(std::string_view what, std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "kiv: couldn't start the %.*s thread: %s\n", static_cast<int>(what.size()),
                 what.data(), e.what());
    std::abort();
  }
}

void open_signed_in_link(Application& app, WindowServices& services, const std::string& link) {
  (void)app.shell().raise_main_window();
  // The link is captured by copy, because the caller's string may be gone before the thread reads
  // it.
  start_detached("sign-in", [&app, &services, link] { services.complete_sign_in(app, link); });
}

void on_second_instance(Application& app, WindowServices& services, const std::vector<std::string>& args,
                        const std::string& /*cwd*/) {
  if (std::optional<std::string> link = find_signed_in_link(args)) {
    open_signed_in_link(app, services, *link);
    return;
  }
  if (!app.shell().raise_main_window()) return;
  std::span<const std::string> options = args;
  // Drops the program path; an empty list has none, and subspan(1) on it would be undefined.
  if (!options.empty()) options = options.subspan(1);
  app.shell().emit("navigate", launch_options_to_json(parse_launch_options(options)));
}

}  // namespace kiv::app
