/*
 * Keeps the account and the installation id as small files and turns every failed read into
 * "none". The token decides whether an account counts: load_profile asks for it first, and
 * clear_account removes it first, so a removal cut short already reads as signed out. The
 * installation id is separate and outlives a sign-out.
 */
#include "app/src/account/account_files.h"

#include <array>
#include <chrono>
#include <random>
#include <system_error>

#include "app/src/account/private_file.h"
#include "app/src/online/uuid.h"
#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace fs = std::filesystem;

std::optional<std::string> read_account_token(const fs::path& folder) {
  core::Result<std::string> text = core::read_text_file(folder / kAccountTokenFile, core::kMaxUserFileBytes);
  if (!text) return std::nullopt;
  // A view into `text`, hence the copy on return.
  const std::string_view token = core::trim(*text);
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

void save_account(const fs::path& folder, const std::optional<std::string>& token, const Profile& profile) {
  if (token) (void)replace_private_file(folder / kAccountTokenFile, *token);
  (void)replace_private_file(folder / kAccountFile, profile_file_text(profile));
}

std::optional<Profile> load_profile(const fs::path& folder) {
  if (!read_account_token(folder)) return std::nullopt;
  core::Result<std::string> text = core::read_text_file(folder / kAccountFile, core::kMaxUserFileBytes);
  if (!text) return std::nullopt;
  core::Result<Profile> profile = core::json::read_text<Profile>(*text);
  if (!profile) return std::nullopt;
  return std::move(profile).value();
}

void clear_account(const fs::path& folder) {
  std::error_code ec;
  // `ec` keeps remove from throwing, so the second file is tried whatever became of the first.
  fs::remove(folder / kAccountTokenFile, ec);
  fs::remove(folder / kAccountFile, ec);
}

std::string new_uuid_v4(RandomSource& random) {
  std::array<uint8_t, 16> bytes{};
  if (!random.fill(bytes)) {
    // No system randomness: the id need only differ between installations.
    std::random_device device;
    // The clock's ticks are mixed in so that ids can differ even where random_device repeats its
    // words.
    std::seed_seq seed{device(), device(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::mt19937 mixer(seed);
    // Overwrites all sixteen bytes, whatever the failed fill left in them.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(mixer());
  }
  return format_uuid_v4(bytes);
}

std::string install_id(const fs::path& folder, RandomSource& random) {
  // A program that ended while it wrote one left its temporary sibling.
  (void)core::remove_stale_temp_files(folder);
  if (core::Result<std::string> text = core::read_text_file(folder / kInstallIdFile, core::kMaxUserFileBytes)) {
    const std::string_view id = core::trim(*text);
    if (is_uuid(id)) return std::string(id);
  }
  // Reached for an unreadable file and for one without a UUID. If the write below fails, this id
  // serves one call and the next call makes another.
  std::string id = new_uuid_v4(random);
  (void)core::replace_file(folder / kInstallIdFile, id);
  return id;
}

}  // namespace kiv::app
