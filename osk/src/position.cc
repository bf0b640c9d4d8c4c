/*
 * Restores and saves the window's corner. On restore the file's text is parsed, reduced to two
 * 32-bit coordinates and tested against the work area; failure at any of these steps leads to the
 * default corner, so the window is placed in every case. On save the present corner is read from
 * the platform and written out as JSON. Both ways find the file's path afresh through the
 * platform's own environment role, and no state is kept here.
 */
#include "osk/src/position.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/src/base/json.h"
#include "osk/src/platform.h"

namespace kiv::osk {

namespace {

namespace json = core::json;

constexpr size_t kMaxNesting = 128;
constexpr int64_t kMinMargin = 40;
constexpr int64_t kAboveBottom = 24;

// How many arrays and objects are nested at the deepest point, without
// recursion.
size_t nesting_depth(const json::Value& root) {
  size_t deepest = 0;
  // The explicit stack holds values still to visit with the number of containers around them. A
  // scalar root gives 0, {"x":1} gives 1, and {"z":[[]]} gives 3.
  std::vector<std::pair<const json::Value*, size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_array() && !v->is_object()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const json::Value& item : v->items) pending.push_back({&item, depth + 1});
    for (const auto& member : v->members) pending.push_back({&member.second, depth + 1});
  }
  return deepest;
}

// The last member of that name, when it holds an integer lexeme within the
// signed 64-bit range other than minus zero, reduced to its low 32 bits.
std::optional<int32_t> coordinate(const json::Value& object, std::string_view name) {
  const json::Value* found = nullptr;
  for (const auto& [key, value] : object.members) {
    // No early exit: a later member of the same name must replace an earlier one, even when its
    // value turns out to be unusable.
    if (key == name) found = &value;
  }
  if (found == nullptr || found->type != json::Type::Integer) return std::nullopt;
  const uint64_t magnitude = found->magnitude;
  // The sign of a zero is taken from the floating-point value, so -0 is refused while 0 passes.
  if (magnitude == 0 && std::signbit(found->number)) return std::nullopt;
  if (!found->negative && magnitude > uint64_t{std::numeric_limits<int64_t>::max()}) return std::nullopt;
  // Two's complement in unsigned arithmetic, where wrapping is defined. 4294967396 is 2^32 + 100
  // and ends as 100; its negative ends as -100.
  const uint64_t bits = found->negative ? ~magnitude + 1 : magnitude;
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

core::EnvLookup platform_environment(OskPlatform& platform) {
  // The lookup holds a reference to the platform and must not outlive it; the callers here use it
  // within one expression.
  return [&platform](std::string_view name) { return platform.environment(name); };
}

}  // namespace

std::filesystem::path position_file_path(const core::EnvLookup& env) {
  return core::user_folder(env) / "onscreen-keyboard.json";
}

std::optional<ui::PixelPoint> read_stored_corner(std::string_view text) {
  core::Result<json::Value> parsed = json::parse(text);
  if (!parsed.ok() || !parsed->is_object() || nesting_depth(*parsed) > kMaxNesting) return std::nullopt;
  const std::optional<int32_t> x = coordinate(*parsed, "x");
  const std::optional<int32_t> y = coordinate(*parsed, "y");
  if (!x || !y) return std::nullopt;
  return ui::PixelPoint{*x, *y};
}

ui::PixelPoint choose_corner(const ui::PixelRect& work_area, int32_t width, int32_t height,
                             std::optional<ui::PixelPoint> stored) {
  // The edges are widened to 64 bits so that the sums below cannot wrap: a stored x of 2147483647
  // plus 40 stays larger than any right edge.
  const int64_t l = work_area.left, t = work_area.top, r = work_area.right, b = work_area.bottom;
  if (stored && l <= stored->x && t <= stored->y && stored->x + kMinMargin <= r &&
      stored->y + kMinMargin <= b) {
    return *stored;
  }
  // For a work area of 1920 by 1040 and a window of 815 by 401 this gives x = 1105 / 2 = 552 and y
  // = 1040 - 401 - 24 = 615. The division truncates toward zero, also for a window wider than the
  // area.
  return {ui::saturate_i32((l + r - width) / 2), ui::saturate_i32(b - height - kAboveBottom)};
}

std::string position_text(ui::PixelPoint corner) {
  json::Writer w;
  w.begin_object();
  w.key("x");
  w.integer(corner.x);
  w.key("y");
  w.integer(corner.y);
  w.end_object();
  return w.take();
}

void restore_position(OskPlatform& platform, ui::PixelSize outer) {
  const ui::PixelRect work_area = platform.work_area();
  const core::Result<std::string> file =
      platform.read_file(position_file_path(platform_environment(platform)));
  const std::optional<ui::PixelPoint> stored = file.ok() ? read_stored_corner(*file) : std::nullopt;
  platform.place(choose_corner(work_area, outer.width, outer.height, stored), outer);
}

void save_position(OskPlatform& platform) {
  const std::optional<ui::PixelPoint> corner = platform.window_corner();
  // Without a corner the file is left untouched, so the last good position survives.
  if (!corner) return;
  // A failed write leaves the previous file whole; the next save tries again.
  (void)platform.replace_file(position_file_path(platform_environment(platform)),
                              position_text(*corner));
}

}  // namespace kiv::osk

