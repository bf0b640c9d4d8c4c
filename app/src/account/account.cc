/*
 * Ties the account files, the site's replies and the window shell together. A browser sign-in has
 * two halves joined only by the pending record on disk: start_sign_in writes it and opens the
 * start page, and complete_sign_in checks the returned link against it, exchanges the code and
 * stores the token and profile. refresh later sends that token to renew the profile alone.
 * Failures end as a message in the event or as the stored profile.
 */
#include "app/src/account/account.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "app/src/account/account_files.h"
#include "app/src/account/sign_in.h"
#include "app/src/account/usage_ping.h"
#include "app/src/online/site.h"

namespace kiv::app {

namespace {

// The profile refresh's reply.
struct MeReply {
  Profile profile;
};

// The token exchange's reply.
struct TokenReply {
  std::string token;
  Profile profile;
};

}  // namespace
}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::MeReply> {
  static constexpr std::string_view kName = "MeReply";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::MeReply>> fields() {
    // Static, because the span given back only points at this array.
    static const FieldDef<kiv::app::MeReply> k[] = {field<&kiv::app::MeReply::profile>("profile", kRequired)};
    return k;
  }
};

template <>
struct kiv::core::json::RecordTable<kiv::app::TokenReply> {
  static constexpr std::string_view kName = "TokenReply";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::TokenReply>> fields() {
    static const FieldDef<kiv::app::TokenReply> k[] = {
        field<&kiv::app::TokenReply::token>("token", kRequired),
        field<&kiv::app::TokenReply::profile>("profile", kRequired),
    };
    return k;
  }
};

namespace kiv::app {

Account::Account(WebClient& web, const core::WallClock& clock, const Timeouts& timeouts, RandomSource& random,
                 std::filesystem::path data_folder, core::EnvLookup env)
    : web_(web),
      clock_(clock),
      timeouts_(timeouts),
      random_(random),
      data_folder_(std::move(data_folder)),
      env_(std::move(env)) {}

std::optional<Profile> Account::profile() const { return load_profile(data_folder_); }

std::optional<Profile> Account::refresh() {
  const std::optional<std::string> token = read_account_token(data_folder_);
  if (!token) return std::nullopt;
  const WebRequest request{.method = WebMethod::kGet,
                           .address = site_address(env_, kProfilePath),
                           .timeout = timeouts_.profile,
                           .authorization = "Bearer " + *token};
  const WebReply reply = fetch(web_, request);
  // Checked before the reply is parsed, to tell a refused token from an outage: a 401 removes both
  // account files, while a 500 goes on to read_reply, fails there and ends with the stored
  // profile.
  if (reply.outcome.kind == WebOutcome::Kind::kErrorStatus && reply.outcome.status == 401) {
    clear_account(data_folder_);
    return std::nullopt;
  }
  core::Result<MeReply> me = read_reply<MeReply>(reply);
  if (!me) return profile();
  // No token is passed, so account-token stays as it is and only account.json is replaced.
  save_account(data_folder_, std::nullopt, me->profile);
  return std::move(me->profile);
}

void Account::sign_out() { clear_account(data_folder_); }

core::Status Account::start_sign_in(bool signup, WindowShell& shell) {
  const std::optional<Pending> pending = new_pending(random_, core::whole_unix_seconds(clock_.now()));
  if (!pending) return core::Error::io(std::string(kCouldNotStart));
  // Written before the browser opens, since complete_sign_in finds the verifier and the state only
  // here. The record stays when the browser fails to open; the next start replaces it.
  write_pending(data_folder_, *pending);
  // The address carries the challenge made from the verifier; the verifier itself is sent only in
  // the exchange.
  const std::string address =
      start_address(site_base_url(env_), challenge_for(pending->verifier), pending->state, signup);
  if (!shell.open_with_default_handler(address)) return core::Error::io(std::string(kNoBrowser));
  return {};
}

// Gives the new profile or the message to show. Nothing is stored until the whole reply has been
// read, so a failed exchange leaves an earlier account as it was.
std::variant<Profile, std::string_view> Account::exchange(const std::string& code, const std::string& verifier) {
  const WebRequest request{.address = site_address(env_, kTokenPath), .timeout = timeouts_.token};
  const WebReply reply = post_json(web_, request, nlohmann::json{{"code", code}, {"verifier", verifier}});
  switch (reply.outcome.kind) {
    case WebOutcome::Kind::kTransportFailure: return kUnreachable;
    case WebOutcome::Kind::kErrorStatus: return reply.outcome.status == 403 ? kNotYet : kUnfinished;
    case WebOutcome::Kind::kUnusableReply: return kUnfinished;
    case WebOutcome::Kind::kReply: break;
  }
  core::Result<TokenReply> read = read_reply<TokenReply>(reply);
  if (!read) return kUnfinished;
  save_account(data_folder_, read->token, read->profile);
  return std::move(read->profile);
}

AccountEvent Account::complete_sign_in(const std::string& link, WindowShell& shell) {
  AccountEvent event;
  std::string code;
  const std::optional<Pending> pending = read_pending(data_folder_);
  // Fills `code` when the link fits. A missing record must count as a failure here, because
  // `pending` is dereferenced below without another check.
  std::optional<std::string_view> failure = check_link(link, pending, core::whole_unix_seconds(clock_.now()), code);
  if (!failure) {
    std::error_code ec;
    // Removed before the request, so a link is spent by its first exchange even when that fails. A
    // link with the wrong state never gets here and leaves the record for the right one.
    std::filesystem::remove(data_folder_ / kPendingFile, ec);
    std::variant<Profile, std::string_view> outcome = exchange(code, pending->verifier);
    if (Profile* profile = std::get_if<Profile>(&outcome)) event.profile = std::move(*profile);
    else failure = std::get<std::string_view>(outcome);
  }
  if (failure) {
    // A failed sign-in does not sign out: the page gets the error along with the profile still on
    // disk, if there is one.
    event.profile = profile();
    event.error = std::string(*failure);
  }
  // The slot is filled before the event goes out, so a page that answers the event by asking for
  // the outcome finds it.
  events_.put(event);
  shell.emit("account", account_event_json(event));
  // Last, so that the ping finds the token just stored and its wait does not hold up the event.
  send_usage_ping(data_folder_);
  return event;
}

void Account::keep_install_id(const std::filesystem::path& folder) { (void)install_id(folder, random_); }

void Account::send_usage_ping(const std::filesystem::path& folder) {
  // Qualified, because the member of the same name hides the free function.
  app::send_usage_ping(web_, clock_, timeouts_, env_, random_, folder);
}

}  // namespace kiv::app
