/*
 * Decides what the user sees after an update, from two inputs: the record the install request left
 * and the registry's list of file renames waiting for the next start. finish_update() takes the
 * record first, then asks restart_pending(), which opens the key, has read_pending_renames()
 * decode the list and lets replaces_text_service() search it. A registry failure counts as no
 * restart pending, so control falls through to reopening the window.
 */
#include "app/src/modes/update_finish.h"

#include <system_error>

#include "app/src/online/version.h"
#include "app/src/update/install_request.h"
#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"

namespace kiv::app {

std::string restart_prompt_text() {
  return "Kiv " + std::string(kOwnVersion) +
         " is installed.\n\nApps that were already open keep the old keyboard until you open them again. "
         "Restart your PC so every app uses the new one?\n\nWindows restarts 30 seconds after you click Yes: "
         "save your work first.";
}

// The 30 seconds are also promised in restart_prompt_text(), so change both together.
std::vector<std::string> restart_arguments() {
  return {"/r", "/t", "30", "/c", "Kiv Keyboard is restarting your PC to finish its update. Save your work now."};
}

core::Result<std::vector<std::string>> read_pending_renames(const RegKey& key) {
  const std::optional<core::RegistryValue> value = key.value(kPendingRenamesValue);
  if (!value) return core::Error::missing(std::string(kPendingRenamesValue));
  if (value->type != static_cast<uint32_t>(core::RegistryType::MultiSz)) {
    return core::Error::invalid(std::string(kPendingRenamesValue) + " is not a list of texts");
  }
  std::u16string units;
  units.reserve(value->data.size() / 2);
  // Units are stored low byte first: 6B 00 gives 0x006B, "k". The casts to unsigned char matter,
  // because a negative char would be sign-extended and overwrite the other half of the unit.
  for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
    const auto low = static_cast<unsigned char>(value->data[i]);
    const auto high = static_cast<unsigned char>(value->data[i + 1]);
    units.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  std::string text;
  core::append_utf8(text, units);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::vector<std::string> entries;
  size_t start = 0;
  // "a", NUL, NUL, "b" gives "a", "" and "b". A text with nothing left after trimming still gives
  // one empty entry, so the result is not an empty list.
  for (;;) {
    const size_t end = text.find('\0', start);
    entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return entries;
    start = end + 1;
  }
}

bool replaces_text_service(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    // A substring match, so a full path or a longer name such as Kiv_Tsf_x86.dll counts, whether
    // the entry is a rename's source or its target.
    if (core::ascii_lowercase(entry).find("kiv_tsf") != std::string::npos) return true;
  }
  return false;
}

namespace {

bool restart_pending(const Registry& registry) {
  core::Result<std::unique_ptr<RegKey>> key = registry.open(Hive::kLocalMachine, kSessionManagerKey);
  if (!key) return false;
  core::Result<std::vector<std::string>> entries = read_pending_renames(**key);
  return entries && replaces_text_service(*entries);
}

}  // namespace

void finish_update(FinishParts& parts) {
  const std::filesystem::path record = parts.updates_folder / kAfterUpdateFile;
  core::Result<std::string> bytes = core::read_file_bytes(record);
  // Without a record the registry is not even looked at, so an ordinary start asks nothing.
  if (!bytes) return;
  // Consumed once, whatever it holds: deleted before it is looked at.
  std::error_code ignored;
  std::filesystem::remove(record, ignored);
  const core::Result<AfterUpdate> after = read_after_update(*bytes);
  // An unreadable record counts as "window was closed", but the restart question below is still
  // considered.
  const bool window = after && after->window;

  if (restart_pending(parts.registry)) {
    const BoxRequest question{restart_prompt_text(), std::string(kRestartCaption), BoxIcon::kInformation,
                              BoxButtons::kYesNo, true};
    if (parts.host.show_box(question) == BoxAnswer::kYes) {
      // Not waited for; a failure to start it is not told.
      (void)parts.tools.start_hidden(Tool::kShutdown, restart_arguments());
      // Returning here keeps the settings window from opening on a PC about to restart. Any other
      // answer goes on to the line that reopens it.
      return;
    }
  }
  if (window) parts.open_main_app();
}

}  // namespace kiv::app
