/*
 * Checks refuse_hop over a table of schemes and hosts, and same_origin by changing one part of an
 * address at a time.
 */
#include "app/src/online/address_policy.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

TEST(AddressPolicyTest, HttpsAnywherePlainHttpOnlyToThisComputer) {
  struct Case {
    const char* scheme;
    const char* host;
    bool allowed;
  };
  const Case cases[] = {
      {"https", "kiv.quorlen.example", true}, {"https", "127.0.0.1", true},
      {"http", "127.0.0.1", true},            {"http", "127.255.3.4", true},
      {"http", "localhost", true},            {"http", "[::1]", true},
      {"http", "kiv.invalid", false},         {"http", "128.0.0.1", false},
      {"http", "127.0.0.1.example", false},   {"http", "127.0.0", false},
      {"http", "0177.0.0.1", false},          {"http", "127.0.0.256", false},
      {"http", "localhost.example", false},   {"http", "[::2]", false},
      {"ftp", "127.0.0.1", false},            {"file", "", false},
      {"gopher", "kiv.quorlen.example", false}, {"", "", false},
  };
  for (const Case& c : cases) {
    // refuse_hop does not read the port, so 80 serves for the whole table.
    EXPECT_EQ(refuse_hop(UrlParts{c.scheme, c.host, 80}).empty(), c.allowed)
        << c.scheme << "://" << c.host;
  }
}

TEST(AddressPolicyTest, OriginIsSchemeHostAndPort) {
  const UrlParts a{"https", "kiv.quorlen.example", 443};
  EXPECT_TRUE(same_origin(a, UrlParts{"https", "kiv.quorlen.example", 443}));
  EXPECT_FALSE(same_origin(a, UrlParts{"http", "kiv.quorlen.example", 443}));
  EXPECT_FALSE(same_origin(a, UrlParts{"https", "cdn.quorlen.example", 443}));
  EXPECT_FALSE(same_origin(a, UrlParts{"https", "kiv.quorlen.example", 8443}));
}

}  // namespace
}  // namespace kiv::app
