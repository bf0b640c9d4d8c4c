/*
 * Maps a request path to a table entry and a path to its content type. asset_lookup normalizes the
 * request through decode_request_path, then takes the first candidate that AssetTable::get can
 * deliver.
 */
#include "app/src/window/asset_lookup.h"

#include <array>
#include <utility>

#include "core/src/base/percent.h"

namespace kiv::app {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

std::string decode_request_path(std::string_view path) {
  // The trailing slash goes before decoding and the leading one after, so an encoded "%2F"
  // survives at the end but is dropped at the front.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string out = core::percent_decode(path);
  if (out.starts_with('/')) out.erase(0, 1);
  return out;
}

std::optional<ResolvedAsset> asset_lookup(const AssetTable& table, std::string_view request_path) {
  std::string path = decode_request_path(request_path);
  if (path.empty()) path = "index.html";
  const std::string base = "/" + path;
  // "/fonts" tries "/fonts", "/fonts.html", "/fonts/index.html" and "/index.html". An entry that
  // fails to decompress is passed over like a missing one.
  for (const std::string& candidate : {base, base + ".html", base + "/index.html", std::string("/index.html")}) {
    if (std::optional<std::string> bytes = table.get(candidate)) return ResolvedAsset{candidate, std::move(*bytes)};
  }
  return std::nullopt;
}

std::string_view content_type_for(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: in "/bundled.d/README" the dot at 8 lies before the
  // slash at 10.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view ext = path.substr(dot);
    for (const auto& [suffix, type] : kTypes) {
      if (ext == suffix) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace kiv::app
