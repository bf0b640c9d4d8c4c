// The signed-in account as the site describes it, the outcome of one
// browser sign-in, and the slot that hands that outcome to the page once.
//
// The texts are data: they are stored and handed to the page unchanged,
// and nothing here interprets them.
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/src/base/json_fields.h"

namespace kiv::app {

struct Profile {
  std::string name;
  std::string email;
  std::optional<std::string> image;           // address of a picture
  std::optional<core::json::Value> avatar;    // any JSON; objects kept with sorted keys
};

// Outcome of a browser sign-in: the new profile, or the message with the
// profile stored before (if any).
struct AccountEvent {
  std::optional<Profile> profile;
  std::optional<std::string> error;
};

// Compact for the page and the "account" event; account.json is the
// two-space form. All four keys are always written, none as null.
std::string profile_json(const Profile& profile);
std::string profile_file_text(const Profile& profile);
std::string account_event_json(const AccountEvent& event);
// The JSON of a profile that may be none ("null").
std::string optional_profile_json(const std::optional<Profile>& profile);

// One process-wide place holding the last sign-in outcome until the page
// takes it. Any thread; the lock is held only for a put or a take.
class AccountEventSlot {
 public:
  void put(AccountEvent event);
  // The event, leaving the slot empty; none when it was empty.
  std::optional<AccountEvent> take();

 private:
  std::mutex mutex_;
  std::optional<AccountEvent> event_;
};

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::Profile> {
  static constexpr std::string_view kName = "Profile";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<kiv::app::Profile>> fields();
};

template <>
struct kiv::core::json::RecordTable<kiv::app::AccountEvent> {
  static constexpr std::string_view kName = "AccountEvent";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::AccountEvent>> fields();
};
