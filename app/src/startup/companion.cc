/*
 * Builds the service graph in the constructors, then lends pointers into it to whichever start-up
 * the program picks. With a shell of its own, a main calls open() first, since dispatch(),
 * set_up_window(), manage_state() and hand_over() use what it creates. window_startup() instead
 * passes on callbacks and pointers and needs no open().
 */
#include "app/src/startup/companion.h"

#include <system_error>

#include "app/src/account/account_files.h"
#include "app/src/startup/second_instance.h"
#include "app/src/update/staging.h"

namespace kiv::app {

// Members are built in declaration order, and the updates take parts of the system and online
// services, so they must stay last. The id callback holds `this`, which ties it to this very
// object.
CompanionServices::CompanionServices(const CompanionPlace& place)
    : system(place.env),
      online(place.env, place.data_folder),
      updates(*online.web, *online.locks, online.monotonic_clock, online.timeouts, place.env,
              updates_folder(place.data_folder, std::nullopt), place.program,
              [this] { return new_uuid_v4(online.random); }, system.access()) {}

// The parameters are moved from first, so what follows reads the members place_ and options_. Both
// font choices are declared before window_services_, which is given one of them.
Companion::Companion(CompanionPlace place, CompanionOptions options)
    : place_(std::move(place)),
      options_(std::move(options)),
      services_(place_),
      font_system_(platform_font_system()),
      window_services_(services_.online.account,
                       options_.install_fonts ? static_cast<WindowServices&>(font_services_) : offline_services_) {
  if (options_.commands_admin != nullptr) {
    // A second access that differs only in its administrator runs; services_ keeps the real one,
    // which the updates were built with.
    const SystemAccess& real = services_.system.access();
    commands_access_ = std::make_unique<SystemAccess>(SystemAccess{real.registry, real.tools, real.profiles,
                                                                   *options_.commands_admin, real.env, real.program,
                                                                   real.install_folder, real.display_name});
  }
}

Companion::~Companion() = default;

WindowServices& Companion::window_services() { return window_services_; }

SetupInputs Companion::setup_inputs() {
  SetupInputs inputs;
  inputs.data_folder = place_.data_folder;
  inputs.fallback_fonts_folder = options_.fallback_fonts_folder;
  inputs.services.registry = &services_.system.registry();
  inputs.services.system = commands_access_ ? commands_access_.get() : &services_.system.access();
  services_.online.lend_to(inputs.services);
  services_.updates.lend_to(inputs.services);
  inputs.services.fonts = font_system_.get();
  return inputs;
}

WindowStartup Companion::window_startup(std::vector<std::string> args) {
  WindowStartup startup;
  startup.args = std::move(args);
  std::error_code ec;
  // With an error code, an unreadable working folder gives an empty text instead of an exception.
  startup.cwd = std::filesystem::current_path(ec).string();
  startup.instance = instance_options(place_.env);
  // The callback holds `this`, so this object must outlive the start-up it returns.
  startup.setup_inputs = [this] { return setup_inputs(); };
  startup.services = &window_services();
  startup.runtime = &runtime_;
  return startup;
}

Application& Companion::open(WindowShell& shell, std::vector<std::string> args) {
  app_.emplace(shell, std::move(args));
  // The dispatcher is built over the Application, so that has to exist first.
  dispatcher_.emplace(*app_, all_command_bodies(), runtime_);
  return *app_;
}

bool Companion::dispatch(CommandCall& call) { return dispatcher_->dispatch(call); }

void Companion::set_up_window() { setup_app(*app_, window_services(), setup_inputs()); }

void Companion::manage_state() { (void)app_->manage(make_app_state(app_->shell(), setup_inputs())); }

void Companion::hand_over(const std::vector<std::string>& argv, const std::string& cwd) {
  on_second_instance(*app_, window_services(), argv, cwd);
}

}  // namespace kiv::app
