/*
 * Chooses between an environment value and the compiled-in address as the base for requests, and
 * joins paths onto it by plain concatenation.
 */
#include "app/src/online/site.h"

#include "core/src/base/utf.h"

#ifndef KIV_SITE_BASE
#error "KIV_SITE_BASE must name the maker's site"
#endif

namespace kiv::app {

std::string_view builtin_site_base() { return KIV_SITE_BASE; }

std::string_view builtin_site_host() {
  std::string_view base = builtin_site_base();
  if (const size_t scheme = base.find("://"); scheme != std::string_view::npos) {
    base.remove_prefix(scheme + 3);
  }
  return base.substr(0, base.find_first_of(":/"));
}

std::string site_base_url(const core::EnvLookup& env) {
  if (std::optional<std::string> site = env("KIV_SITE"); site && core::is_valid_utf8(*site)) {
    return *site;
  }
  return std::string(builtin_site_base());
}

std::string site_base_url() { return site_base_url(core::process_environment()); }

std::string site_address(const core::EnvLookup& env, std::string_view path) {
  return site_base_url(env) + std::string(path);
}

}  // namespace kiv::app
