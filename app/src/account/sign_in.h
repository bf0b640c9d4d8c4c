// The two halves of a browser sign-in, apart from the web requests and
// files they drive (account.h):
//
//   start     a random verifier and state, the pending record
//             account-pending.json, and the start page's address with the
//             S256 challenge of the verifier;
//   complete  the "kiv://signed-in?code=...&state=..." link that the
//             browser sends back, checked against the pending record.
//
// The messages are the texts the page shows. Pure apart from the files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/src/account/random_source.h"
#include "core/src/base/json_fields.h"

namespace kiv::app {

inline constexpr std::string_view kPendingFile = "account-pending.json";
inline constexpr std::string_view kStartPath = "/api/kiv/start";
inline constexpr std::string_view kTokenPath = "/api/kiv/token";
// A pending record is accepted up to this many seconds after it was written.
inline constexpr uint64_t kPendingLife = 1800;

inline constexpr std::string_view kCouldNotStart = "Couldn't start the sign-in. Please try again.";
inline constexpr std::string_view kNoBrowser = "Couldn't open your browser.";
inline constexpr std::string_view kExpiredLink = "That sign-in link has expired. Click Login with Quorlen again.";
inline constexpr std::string_view kUnreachable = "Couldn't reach Quorlen. Check your internet connection.";
inline constexpr std::string_view kNotYet =
    "This Quorlen account can't sign in yet. Check your email to finish signing up.";
inline constexpr std::string_view kUnfinished = "Sign-in didn't finish. Please try again.";

struct Pending {
  std::string verifier;  // 32 random bytes, unpadded base64url
  std::string state;     // 16 random bytes, the same
  uint64_t at = 0;       // when written, seconds since 1970
};

// `n` random bytes as unpadded base64url; none when the source fails.
std::optional<std::string> random_token(RandomSource& random, size_t n);

// The unpadded base64url SHA-256 of the verifier's text (PKCE "S256").
std::string challenge_for(std::string_view verifier);

// The start page: base + "/api/kiv/start?challenge=...&state=..." and
// "&mode=signup" for a new account. Both values are base64url already.
std::string start_address(std::string_view base, std::string_view challenge, std::string_view state,
                          bool signup);

// A fresh record, or none when the random source fails.
std::optional<Pending> new_pending(RandomSource& random, uint64_t now);
// Two-space JSON through a temporary sibling; failures are ignored.
void write_pending(const std::filesystem::path& folder, const Pending& pending);
// None when missing or not a usable record.
std::optional<Pending> read_pending(const std::filesystem::path& folder);

// The query of an absolute URL: none when the link does not parse, an
// empty query when it has none.
std::optional<std::string> link_query(std::string_view link);

// A query parameter as HTML forms encode them: pieces split at "&" (empty
// ones skipped) and at their first "="; "+" is a space, %XX a byte, bytes
// that are not UTF-8 become U+FFFD; the first piece whose decoded name is
// `name` exactly wins.
std::optional<std::string> form_value(std::string_view query, std::string_view name);

// Why the link and the record do not go together (the expired-link
// message), or nothing: the link parses, a record and a code are there,
// the states are the same byte for byte and the record is at most 1800 s
// old (one written in the future counts as new). `code` receives the code.
std::optional<std::string_view> check_link(std::string_view link, const std::optional<Pending>& pending,
                                           uint64_t now, std::string& code);

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::Pending> {
  static constexpr std::string_view kName = "Pending";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::Pending>> fields();
};
