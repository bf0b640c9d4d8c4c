// Which addresses a request may go to, decided for the first address and
// again for every redirect hop, before any name lookup or connection: https
// anywhere, plain http only to this computer (so a token or a sign-in code
// never crosses the network in clear), no other scheme. The HTTP adapters
// take scheme, host and port from their own URL parser (the one that makes
// the connection) and ask here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::app {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; IPv6 in brackets
  uint16_t port = 0;   // the scheme's default when the address names none
};

// Empty when the hop may be made, else plain words on why not.
std::string refuse_hop(const UrlParts& url);

// 127.0.0.0/8 in dotted decimal, ::1, localhost.
bool is_loopback_host(std::string_view host);

// Whether two addresses share scheme, host and port: the Authorization
// header goes no further than the origin it was meant for.
bool same_origin(const UrlParts& a, const UrlParts& b);

}  // namespace kiv::app
