// The content-security policy of the companion window, sent with every HTML
// page the shell serves: five directives, in this order,
//   default-src 'self' ipc: <IPC origin>; img-src 'self' data: blob: https:;
//   frame-src <the maker's site>; style-src 'self' 'unsafe-inline';
//   font-src 'self' data:
// There is no script-src: the page's scripts come from its own origin, and
// the scripts the shell injects itself are admitted by their hashes, which
// extend default-src (scripts fall back to it).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kiv::app {

// The built-in address of the maker's site, fixed at build time (the same
// setting as the web client's built-in site base and the page's siteBase).
std::string_view built_in_site_base();

// "scheme://host[:port]" of an absolute address: everything before the
// first "/" after "://". The whole text when it has no "://".
std::string origin_of(std::string_view address);

struct SecurityPolicy {
  std::string ipc_origin;    // where the shell's local IPC endpoint lives
  std::string frame_origin;  // the maker's site, home of the avatar frame

  std::string text() const { return text_with({}); }
  // The policy with `script_sources` ('sha256-…' sources) added to
  // default-src, in order.
  std::string text_with(std::span<const std::string> script_sources) const;
};

// The IPC origin of the Windows window's shell; the Linux bridge is its own
// IPC origin.
inline constexpr std::string_view kWindowsIpcOrigin = "http://ipc.localhost";

// The window's policy for an IPC origin, framing only the built-in site.
SecurityPolicy window_policy(std::string ipc_origin);

// The policy source of a script: "'sha256-" + the standard base64 of its
// SHA-256 digest + "'" (53 characters).
std::string script_hash_source(std::string_view script);

}  // namespace kiv::app
