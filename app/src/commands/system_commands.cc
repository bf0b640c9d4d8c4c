/*
 * Carries out the page's requests to Windows: who is using the program, opening settings pages and
 * the on-screen keyboard, and checking or repairing the keyboard's installation. Most bodies first
 * fetch the SystemAccess through one helper and pass its error on; `open_credits` goes through the
 * shell instead. Settings pages are opened by starting Explorer with an address, and the checks
 * are left to the probe and repair functions, whose results are turned into JSON here.
 */
#include "app/src/commands/system_commands.h"

#include "app/src/online/site.h"
#include "app/src/online/version.h"
#include "app/src/state/app_state.h"
#include "app/src/system/keyboard_setup.h"
#include "app/src/system/pc_check.h"
#include "app/src/system/probes.h"
#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"

namespace kiv::app {
namespace {

struct AboutInfo {
  std::string version;
  std::string platform;
  std::optional<std::string> first_name;
  std::string user_dir;
};

}  // namespace
}  // namespace kiv::app

// The table must be specialised in the JSON library's namespace and before `about` uses it, which
// is why the app namespace is closed and opened again around it.
template <>
struct kiv::core::json::RecordTable<kiv::app::AboutInfo> {
  static constexpr std::string_view kName = "AboutInfo";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::AboutInfo>> fields() {
    using kiv::app::AboutInfo;
    // Static, because the returned span only points at the array.
    static const FieldDef<AboutInfo> k[] = {
        field<&AboutInfo::version>("version"),
        field<&AboutInfo::platform>("platform"),
        field<&AboutInfo::first_name>("firstName"),
        field<&AboutInfo::user_dir>("userDir"),
    };
    return k;
  }
};

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

core::Result<SystemAccess*> system_of(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  if ((*state)->system() == nullptr) return not_built(ctx).take_error();
  return (*state)->system();
}

// Only a failure to start Explorer is reported, with the caller's text; whether the page then
// opened is not known here.
Reply open_with_explorer(CommandContext& ctx, std::string_view address, std::string_view failure) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  if (!(*system)->tools.start(Tool::kExplorer, {std::string(address)})) return core::Error::io(std::string(failure));
  return reply_null();
}

}  // namespace

Reply about(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  std::optional<std::string> name = (*system)->display_name();
  // A missing or empty display name falls back to the login name. One made of spaces is not empty,
  // so it doesn't fall back and ends as a null first name.
  if (!name || name->empty()) name = (*system)->env("USERNAME");
  return reply(AboutInfo{std::string(kOwnVersion), "windows", first_name(name.value_or("")),
                         (*state)->data_folder().string()});
}

Reply open_credits(CommandContext& ctx) {
  const std::optional<fs::path> folder = ctx.shell().resource_folder();
  if (!folder) return core::Error::missing("Couldn't find the program's folder.");
  const fs::path credits = *folder / "CREDITS.md";
  // The file in the program's folder is preferred; the web page is used only when it isn't there.
  const std::string target = is_existing_file(credits) ? credits.string() : std::string(builtin_site_base()) + "/credits";
  if (core::Status opened = ctx.shell().open_with_default_handler(target); !opened) return opened.error();
  return reply_null();
}

Reply open_keyboard_settings(CommandContext& ctx) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  // When the keyboard could be added there is nothing left for the user to do, so the settings
  // page opens only if that failed.
  if (add_keyboard(**system, false)) return reply_null();
  return open_with_explorer(ctx, "ms-settings:regionlanguage", "Couldn't open keyboard settings");
}

Reply open_font_settings(CommandContext& ctx) {
  return open_with_explorer(ctx, "ms-settings:fonts", "Couldn't open font settings");
}

Reply open_onscreen_keyboard(CommandContext& ctx) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  const fs::path programs = (*system)->env("ProgramFiles").value_or("C:\\Program Files");
  const fs::path keyboard = programs / "Kiv Keyboard" / ("kiv-osk" + std::string(program_suffix()));
  // A fixed word rather than a sentence, unlike the other errors here. A keyboard that exists but
  // won't start answers the system's own error instead.
  if (!is_existing_file(keyboard)) return core::Error::missing("not-installed");
  if (core::Status started = (*system)->tools.runner().start(keyboard, {}); !started) return started.error();
  return reply_null();
}

Reply keyboard_enabled(CommandContext& ctx) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  SystemAccess& access = **system;
  bool enabled = keyboard_in_user_profile(access) && tip_registered(access);
  // The file is looked up only after the user's list and the registration both hold. A
  // registration whose library has been deleted therefore counts as not enabled.
  if (enabled) {
    const std::optional<std::string> path = inproc_server_path(access, machine_view(access));
    enabled = path && is_existing_file(*path);
  }
  // Already valid JSON, so it is returned as it is.
  return std::string(enabled ? "true" : "false");
}

Reply pc_check(CommandContext& ctx) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  return reply(check_pc(**system));
}

Reply pc_repair(CommandContext& ctx) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  return reply(repair_pc(**system));
}

Reply pc_report(CommandContext& ctx) {
  core::Result<SystemAccess*> system = system_of(ctx);
  if (!system) return system.take_error();
  const std::vector<Check> checks = check_pc(**system);
  return reply(pc_report_text(**system, checks));
}

std::optional<std::string> first_name(std::string_view display_name) {
  // The first run of characters that are not white space.
  size_t begin = std::string_view::npos;
  size_t end = display_name.size();
  for (size_t pos = 0; pos < display_name.size();) {
    // Decoding moves `pos` past the character, so its start is kept for the slice. For "  Rahim
    // Uddin  " the word begins at 2 and ends at 7, where the next space starts.
    const size_t at = pos;
    const bool space = core::is_unicode_whitespace(core::decode_utf8(display_name, pos));
    if (!space && begin == std::string_view::npos) begin = at;
    if (space && begin != std::string_view::npos) {
      end = at;
      break;
    }
  }
  if (begin == std::string_view::npos) return std::nullopt;
  const std::string_view word = display_name.substr(begin, end - begin);
  if (word.empty()) return std::nullopt;
  // Only a plain space counts here, though any Unicode white space ends a word above.
  // "ayesha\tkhan" is thus judged as a single word and gives nothing, while " ayesha", with its
  // leading space, gives "ayesha".
  if (display_name.find(' ') != std::string_view::npos) return std::string(word);
  const char32_t first = core::first_scalar(word);
  // The second test needs both parts: the multiplication sign lies above U+00C0 but is no letter.
  // Scripts without case, such as Bangla, never pass, so a single word in them gives no name.
  const bool capital = (first >= 'A' && first <= 'Z') || (first >= 0xC0 && core::is_uppercase_letter(first));
  if (!capital) return std::nullopt;
  return std::string(word);
}

}  // namespace kiv::app

