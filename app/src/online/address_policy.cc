/*
 * Judges addresses by comparing their parts as plain text, without a name lookup, so the caller
 * has to split and lower-case them first.
 */
#include "app/src/online/address_policy.h"

#include <charconv>

namespace kiv::app {
namespace {

// Walks the host piece by piece and wants exactly four numbers of one to three digits, none above
// 255, the first being 127. 127.0.0 fails on the count and 0177.0.0.1 on its four-digit piece; a
// trailing dot leaves an empty piece, which fails too.
bool is_loopback_ipv4(std::string_view host) {
  int octets = 0;
  bool first_is_127 = false;
  while (true) {
    const size_t dot = host.find('.');
    const std::string_view piece = host.substr(0, dot);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || piece.size() > 3 || ec != std::errc() ||
        end != piece.data() + piece.size() || value > 255) {
      return false;
    }
    if (octets == 0) first_is_127 = value == 127;
    ++octets;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return octets == 4 && first_is_127;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  return host == "localhost" || host == "[::1]" || host == "::1" || is_loopback_ipv4(host);
}

std::string refuse_hop(const UrlParts& url) {
  if (url.scheme == "https") return {};
  if (url.scheme == "http") {
    if (is_loopback_host(url.host)) return {};
    return "plain http is only allowed to this computer";
  }
  return "the address is neither https nor http";
}

bool same_origin(const UrlParts& a, const UrlParts& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace kiv::app
