/*
 * Turns a later start's command line and working folder into JSON text and back, with one field
 * table describing both directions.
 */
#include "app/src/startup/single_instance.h"

namespace kiv::app {

std::string write_hand_over(const HandOver& hand_over) { return core::json::write_text(hand_over); }

core::Result<HandOver> read_hand_over(std::string_view text) {
  return core::json::read_text<HandOver>(text);
}

}  // namespace kiv::app

namespace kiv::core::json {

std::span<const FieldDef<app::HandOver>> RecordTable<app::HandOver>::fields() {
  // Static, since the returned span points into it.
  static const FieldDef<app::HandOver> k[] = {
      field<&app::HandOver::argv>("argv", kRequired),
      field<&app::HandOver::cwd>("cwd"),
  };
  return k;
}

}  // namespace kiv::core::json
