// kiv: the companion program. Chooses its role from the command line. The
// settings window shows its page in a browser window through the loopback
// bridge (on a Linux desktop in Chromium, on Windows in Microsoft Edge or
// the default browser); without a display on Linux, or with
// KIV_SHELL=lines, it runs on a line shell: JSON requests on standard
// input, answers and events on standard output. The tray updater runs on the platform's
// notification area (on Linux the headless tray on standard input and
// output).
//
// Each role builds what it uses here (the window and the tray updater
// through the companion's composition root, companion.h) and keeps it until
// the process ends. The window and the tray updater end it without
// releasing anything, since their detached threads may still be using it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/src/account/online_parts.h"
#include "app/src/modes/install_step.h"
#include "app/src/modes/report_mode.h"
#include "app/src/modes/tray_updater.h"
#include "app/src/modes/update_finish.h"
#include "app/src/modes/updater_instance.h"
#include "app/src/online/site.h"
#include "app/src/shell/desktop.h"
#include "app/src/shell/line_shell.h"
#include "app/src/startup/companion.h"
#include "app/src/startup/program_args.h"
#include "app/src/startup/roles.h"
#include "app/src/startup/settings_window.h"
#include "app/src/system/maintenance_modes.h"
#include "app/src/system/keyboard_setup.h"
#include "app/src/system/system_parts.h"
#include "app/src/window/browser_window.h"
#include "app/src/window/page_assets.h"
#include "app/src/window/system_desktop.h"
#include "core/src/langdata/model.h"

namespace {

using namespace kiv::app;

#if defined(_WIN32)
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

kiv::core::Result<std::unique_ptr<HostShell>> browser_window(const AppContext& context,
                                                             const kiv::core::EnvLookup& env, ShellDesktop desktop,
                                                             RandomSource& random) {
  BridgeConfig config;
  config.assets = context.assets;
  config.frame_origin = context.policy.frame_origin;
  config.permissions = context.permissions;
  config.window = context.main_settings();
  config.package = context.package;
  config.identifier = context.identifier;
  config.desktop = desktop;
  config.random = &random;
  config.resource_folder = executable_folder();
  config.downloads_folder = downloads_folder(env);
  return open_browser_window(std::move(config), BrowserWindowPlace{kiv::core::user_folder(env), env});
}

// The installation modes; none when the role is another.
std::optional<int> run_system_mode(const Role& role) {
  const bool system_role = role.kind == RoleKind::kCheckPc || role.kind == RoleKind::kRepairKeyboard ||
                           role.kind == RoleKind::kEnableKeyboard;
  if (!system_role) return std::nullopt;
  SystemParts system(kiv::core::process_environment());
  switch (role.kind) {
    case RoleKind::kCheckPc: return run_check_pc_mode(system.access(), role.report_path, role.repair);
    case RoleKind::kRepairKeyboard: return run_repair_keyboard_mode(system.access());
    default: return run_enable_keyboard_mode(system.access(), role.update);
  }
}

// Ends the process as it is, without releasing what detached threads may
// still be using.
[[noreturn]] void end_now(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

int run_report() {
  const kiv::core::EnvLookup env = kiv::core::process_environment();
  const std::filesystem::path data_folder = kiv::core::user_folder(env);
  OnlineParts online(env, data_folder);
  std::optional<kiv::core::Result<kiv::core::Model>> model;
  ReportParts parts{*online.web, online.wall_clock, online.timeouts, env, online.random, data_folder, [&model] {
                      if (!model) model.emplace(kiv::core::Model::builtin());
                      return *model ? &**model : nullptr;
                    }};
  (void)run_report_mode(parts);
  return 0;
}

int run_install_step(const Role& role) {
  const kiv::core::EnvLookup env = kiv::core::process_environment();
  const std::filesystem::path data_folder = kiv::core::user_folder(env);
  OnlineParts online(env, data_folder);
  const std::unique_ptr<InstallFiles> files = system_install_files();
  // The manifest is read again from the built-in address, never from
  // KIV_SITE, which the requesting user could have set.
  const InstallStepParts parts{*online.locks,
                               *online.web,
                               online.timeouts,
                               *files,
                               std::string(builtin_site_base()),
                               updates_folder(data_folder, role.updates_folder),
                               current_exe_path()};
  const InstallOutcome outcome = kiv::app::run_install_step(parts);
  // Told to the requester through the result file; only what could not be
  // told there is written here, for whoever started the step by hand.
  if (!outcome.written && outcome.failure) std::fprintf(stderr, "kiv: %s\n", outcome.failure->c_str());
  return 0;
}

[[noreturn]] void run_updater(const Role& role) {
  const kiv::core::EnvLookup env = kiv::core::process_environment();
  const std::filesystem::path data_folder = kiv::core::user_folder(env);
  CompanionServices services({env, data_folder, current_exe_path()});
  SystemParts& system = services.system;
  OnlineParts& online = services.online;
  UpdateParts& updates = services.updates;
  const std::unique_ptr<PlatformTray> tray = platform_tray(online.monotonic_clock);
  SystemAccess& access = system.access();
  auto open_main_app = [&access] { (void)access.tools.runner().start_hidden(current_exe_path(), {}); };

  if (role.after_update) {
    FinishParts finish{updates.updater.folder(), system.registry(), *tray, access.tools, open_main_app};
    finish_update(finish);
  }
  const std::shared_ptr<const kiv::core::FileStore> files = kiv::core::posix_file_store();
  std::thread([&access, data_folder, files, &online] {
    keyboard_setup_thread(access, data_folder, *files, online.wall_clock);
  }).detach();
  // Taken after the set-up has started, so a second start runs it too.
  const UpdaterClaim instance = claim_updater_instance(env);
  if (instance.another_runs || !tray->create()) end_now(0);

  ThreadWorkers workers;
  TrayUpdater updater({*tray, *tray, workers, updates.updater, updates.installs, *updates.processes,
                       online.broadcasts, open_main_app, [](int status) { end_now(status); }});
  updater.run();
  end_now(0);
}

[[noreturn]] void run_settings_window(std::vector<std::string> args) {
  const kiv::core::EnvLookup env = kiv::core::process_environment();
  Companion companion({env, kiv::core::user_folder(env), current_exe_path()});

  WindowStartup startup = companion.window_startup(std::move(args));
  startup.build_shell = [&](const AppContext& context) -> kiv::core::Result<std::unique_ptr<HostShell>> {
    if (window_in_browser(env, kOnWindows)) return browser_window(context, env, system_desktop(), companion.random());
    LineShell::Desktop lines{executable_folder(), downloads_folder(env), &open_with_default_handler};
    std::unique_ptr<HostShell> shell =
        std::make_unique<LineShell>(standard_input(), standard_output(), std::move(lines));
    return shell;
  };
  startup.create_context = []() -> kiv::core::Result<AppContext> {
    kiv::core::Result<AssetTable> assets = embedded_page_assets();
    if (!assets) return assets.take_error();
    return create_app_context(std::move(*assets));
  };
  startup.errors = &std::cerr;

  SettingsWindow window(std::move(startup));
  end_now(window.run());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = program_arguments(argc, argv);
  const Role role = choose_role(args);
  if (role.kind == RoleKind::kWindow) run_settings_window(std::move(args));
  if (std::optional<int> status = run_system_mode(role)) return *status;
  if (role.kind == RoleKind::kUpdater) run_updater(role);
  if (role.kind == RoleKind::kInstallUpdate) return run_install_step(role);
  return run_report();
}
