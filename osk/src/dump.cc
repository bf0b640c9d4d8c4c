/*
 * Collects each placed key's names and screen point into entries, turns them into JSON text and
 * hands that to the platform to write. The entries own copies of their strings, so they stay valid
 * after the read access ends and the state is free during the file work.
 */
#include "osk/src/dump.h"

#include "core/src/base/json.h"
#include "core/src/base/utf.h"
#include "osk/src/files.h"
#include "osk/src/platform.h"

namespace kiv::osk {

ui::PixelPoint key_centre(const OskPlacedKey& key, float scale) {
  const ui::PixelRect r = device_rect(key.rect(), scale);
  // Summed in 64 bits, so that two large edges cannot overflow before the halving. At 1.25 key 0
  // gives (17 + 62) / 2 = 39.
  return {ui::saturate_i32((int64_t{r.left} + r.right) / 2),
          ui::saturate_i32((int64_t{r.top} + r.bottom) / 2)};
}

std::string dump_text(const std::vector<DumpEntry>& entries) {
  core::json::Writer w(core::json::Form::Pretty);
  w.begin_array();
  for (const DumpEntry& e : entries) {
    w.begin_object();
    w.key("key");
    if (e.key) w.string(*e.key);
    else w.null();
    w.key("label");
    w.string(e.label);
    w.key("text");
    w.string(e.text);
    w.key("x");
    w.integer(e.point.x);
    w.key("y");
    w.integer(e.point.y);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

void dump_key_positions(OskPlatform& platform, OskStateCell& cell) {
  const std::optional<std::string> path = platform.environment(kDumpVariable);
  // Decided before the cell is touched, so an unusable path costs no access.
  if (!path || !core::is_valid_utf8(*path)) return;
  std::vector<DumpEntry> entries;
  {
    const auto state = cell.read();
    if (!state) return;
    entries.reserve((*state)->keys.size());
    for (const OskPlacedKey& placed : (*state)->keys) {
      entries.push_back({placed.key.key, placed.key.label, placed.key.text,
                         platform.client_to_screen(key_centre(placed, (*state)->scale))});
    }
  }
  // Dropped on failure: the dump is a help for other programs, never a
  // reason to stop the keyboard.
  (void)platform.write_file(path_from_utf8(*path), dump_text(entries));
}

}  // namespace kiv::osk
