/*
 * Builds the window's content-security policy as one line of text, with the frame source cut from
 * the built-in site address and script hashes added on request.
 */
#include "app/src/window/security_policy.h"

#include "app/src/online/digest.h"
#include "core/src/base/base64.h"

namespace kiv::app {

std::string_view built_in_site_base() { return KIV_SITE_BASE; }

std::string origin_of(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  const size_t path = address.find('/', scheme + 3);
  return std::string(address.substr(0, path));
}

std::string SecurityPolicy::text_with(std::span<const std::string> script_sources) const {
  std::string out = "default-src 'self' ipc: " + ipc_origin;
  for (const std::string& source : script_sources) out += " " + source;
  out += "; img-src 'self' data: blob: https:";
  out += "; frame-src " + frame_origin;
  out += "; style-src 'self' 'unsafe-inline'";
  out += "; font-src 'self' data:";
  return out;
}

SecurityPolicy window_policy(std::string ipc_origin) {
  return SecurityPolicy{std::move(ipc_origin), origin_of(built_in_site_base())};
}

std::string script_hash_source(std::string_view script) {
  const std::array<uint8_t, 32> digest = sha256(script);
  return "'sha256-" + core::base64_encode(digest, core::Base64::kStandard) + "'";
}

}  // namespace kiv::app
