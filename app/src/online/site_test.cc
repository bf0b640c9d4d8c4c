/*
 * Checks the shape of the built-in base and how KIV_SITE replaces it, through lookups backed by a
 * map, so the override cases do not depend on the real environment.
 */
#include "app/src/online/site.h"

#include <gtest/gtest.h>

#include <map>

namespace kiv::app {
namespace {

core::EnvLookup env_with(std::map<std::string, std::string> vars) {
  // The map is captured by value, since the returned lookup outlives the parameter.
  return [vars](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(SiteTest, BuiltInBaseIsHttpsWithoutPath) {
  EXPECT_EQ(builtin_site_base(), KIV_SITE_BASE);
  EXPECT_TRUE(builtin_site_base().starts_with("https://"));
  EXPECT_FALSE(builtin_site_base().ends_with("/"));
  // Holds only for a base without port or path, because the host is cut at either.
  EXPECT_EQ("https://" + std::string(builtin_site_host()), builtin_site_base());
}

TEST(SiteTest, KivSiteIsTakenExactlyAsSet) {
  struct Case {
    std::optional<std::string> site;
    std::string address;  // of the token exchange
  };
  const std::string builtin(builtin_site_base());
  const Case cases[] = {
      {std::nullopt, builtin + "/api/kiv/token"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/kiv/token"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080//api/kiv/token"},
      {" http://x ", " http://x /api/kiv/token"},
      {"", "/api/kiv/token"},
      {std::string("http://\xff\xfe"), builtin + "/api/kiv/token"},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> vars;
    // An unset variable has to stay out of the map: an entry with empty text is a case of its own,
    // which gives an address without any base.
    if (c.site) vars["KIV_SITE"] = *c.site;
    EXPECT_EQ(site_address(env_with(vars), "/api/kiv/token"), c.address);
  }
}

}  // namespace
}  // namespace kiv::app
