/*
 * Turns the account records into JSON text and holds the last sign-in outcome for the page. The
 * text functions all go through core::json::write_text, and the field tables here give each
 * record's keys; only the file text asks for the Pretty form. The slot stands apart from the JSON:
 * put and take share one optional under one mutex.
 */
#include "app/src/account/profile.h"

namespace kiv::core::json {

std::span<const FieldDef<app::Profile>> RecordTable<app::Profile>::fields() {
  using app::Profile;
  static const FieldDef<Profile> k[] = {
      field<&Profile::name>("name", kRequired),
      field<&Profile::email>("email", kRequired),
      field<&Profile::image>("image"),
      field<&Profile::avatar>("avatar"),
  };
  return k;
}

std::span<const FieldDef<app::AccountEvent>> RecordTable<app::AccountEvent>::fields() {
  using app::AccountEvent;
  static const FieldDef<AccountEvent> k[] = {
      field<&AccountEvent::profile>("profile"),
      field<&AccountEvent::error>("error"),
  };
  return k;
}

}  // namespace kiv::core::json

namespace kiv::app {

std::string profile_json(const Profile& profile) { return core::json::write_text(profile); }

std::string profile_file_text(const Profile& profile) {
  return core::json::write_text(profile, core::json::Form::Pretty);
}

std::string account_event_json(const AccountEvent& event) { return core::json::write_text(event); }

std::string optional_profile_json(const std::optional<Profile>& profile) {
  return core::json::write_text(profile);
}

void AccountEventSlot::put(AccountEvent event) {
  std::lock_guard lock(mutex_);
  // A put before the last event was taken replaces it, so only the newest outcome is kept.
  event_ = std::move(event);
}

std::optional<AccountEvent> AccountEventSlot::take() {
  std::lock_guard lock(mutex_);
  // The exchange empties the slot; a plain move would leave the optional engaged and the next take
  // would return a moved-from event.
  return std::exchange(event_, std::nullopt);
}

}  // namespace kiv::app
