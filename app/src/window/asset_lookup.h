// How the shell answers a request of the page's own origin from the asset
// table: the request path is decoded and tried as it is, then with
// ".html", then with "/index.html", then the entry page itself, so every
// unknown path of the origin (a page name, a missing script, a path that
// differs only in letter case) gets the entry page. Pure functions; any
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/src/window/asset_table.h"

namespace kiv::app {

struct ResolvedAsset {
  std::string path;  // the table path that answered, "/" first
  std::string bytes;
  bool is_html() const { return path.ends_with(".html"); }
};

// One trailing "/" dropped, "%" and two hexadecimal digits decoded to that
// byte (a "%" without them stays), one leading "/" dropped.
std::string decode_request_path(std::string_view path);

// The asset for a request path (without its query), or none when even the
// entry page is missing.
std::optional<ResolvedAsset> asset_lookup(const AssetTable& table, std::string_view request_path);

// The content type for a path, from its extension ("text/html;
// charset=utf-8", "text/javascript; charset=utf-8", "font/woff2", ...);
// "application/octet-stream" for any other.
std::string_view content_type_for(std::string_view path);

}  // namespace kiv::app
