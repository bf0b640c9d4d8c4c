// The account's files in the data folder and the installation id:
//
//   account-token  the bearer token exactly as the site sent it
//   account.json   the signed-in Profile, two-space JSON
//   install-id     the installation's UUID, lower-case v4 when made here
//
// The user counts as signed in when both account files read; no other
// flag or copy exists, so every operation reads the files again. Nothing
// here reports a failure: the caller sees the files' state, or none. The
// files are not locked; each write goes through a temporary sibling of
// its own, so the last writer wins and no reader sees half a file. Any
// thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/account/profile.h"
#include "app/src/account/random_source.h"

namespace kiv::app {

inline constexpr std::string_view kAccountTokenFile = "account-token";
inline constexpr std::string_view kAccountFile = "account.json";
inline constexpr std::string_view kInstallIdFile = "install-id";

// account-token with Unicode white space trimmed; none when it cannot be
// read or nothing is left.
std::optional<std::string> read_account_token(const std::filesystem::path& folder);

// Writes the token first (when given), then the profile.
void save_account(const std::filesystem::path& folder, const std::optional<std::string>& token,
                  const Profile& profile);

// The stored profile; none without a token or a readable account.json.
std::optional<Profile> load_profile(const std::filesystem::path& folder);

// Removes account-token, then account.json; failures are ignored.
void clear_account(const std::filesystem::path& folder);

// A lower-case hyphenated version-4 UUID from the random source.
std::string new_uuid_v4(RandomSource& random);

// install-id's UUID (any spelling is_uuid takes), trimmed and otherwise as written; when it is missing
// or not a UUID, a new one replaces it (and is given even when it cannot
// be written). The temporary files that ended processes left in the
// folder ("install-id.<pid>.<n>.tmp" among them) are removed first.
std::string install_id(const std::filesystem::path& folder, RandomSource& random);

}  // namespace kiv::app
