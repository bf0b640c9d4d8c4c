/*
 * Turns the font record into JSON and back through one field table, and leaves the file work to
 * UserFile.
 */
#include "app/src/fonts/font_state.h"

namespace kiv::core::json {
std::span<const FieldDef<app::FontRecord>> RecordTable<app::FontRecord>::fields() {
  // Row order sets the keys' order on saving and each field's place in the array form, where
  // installedByKiv comes first.
  static const FieldDef<app::FontRecord> k[] = {
      field<&app::FontRecord::installed_by_kiv>("installedByKiv"),
      field<&app::FontRecord::removed_by_user>("removedByUser"),
  };
  return k;
}
}  // namespace kiv::core::json

namespace kiv::app {

LoadedFontState load_font_state(const core::UserFile& file) {
  return file.load<FontRecord>([](std::string_view text) { return core::json::read_text<FontRecord>(text); });
}

core::Status save_font_state(const core::UserFile& file, const LoadedFontState& state) {
  return file.save(state.state, core::json::write_text(state.value, core::json::Form::Pretty));
}

}  // namespace kiv::app
