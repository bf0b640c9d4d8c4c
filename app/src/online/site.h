// Where the maker's site is. The built-in address is one build setting
// (KIV_SITE_BASE) that the page and the window's policy take as well; the
// KIV_SITE variable overrides it for tests and staging.
#pragma once

#include <string>
#include <string_view>

#include "core/src/platform/user_folder.h"

namespace kiv::app {

// The built-in base: scheme and host, no path, no trailing slash.
std::string_view builtin_site_base();
// Its host name, as messages that send the user to the site name it.
std::string_view builtin_site_host();

// KIV_SITE exactly as set (an empty value too) when it is valid UTF-8, else
// the built-in base. Read afresh on every call, so set it before a request.
std::string site_base_url(const core::EnvLookup& env);
std::string site_base_url();

// The base followed by the path; nothing is added or removed at the join.
std::string site_address(const core::EnvLookup& env, std::string_view path);

}  // namespace kiv::app
