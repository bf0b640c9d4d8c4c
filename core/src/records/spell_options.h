// The options of one spell check. Every option that is not given is on.
#pragma once

#include <span>
#include <string_view>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct SpellOptions {
  bool ignore_single = true;
  bool ignore_numbers = true;
  bool ignore_assamese = true;
  bool ignore_ancient = true;

  bool operator==(const SpellOptions&) const = default;
};

Result<SpellOptions> read_spell_options(std::string_view text);
// A spell check never fails on its options: a text that does not read gives
// every option on.
SpellOptions read_spell_options_or_default(std::string_view text);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<SpellOptions> {
  static constexpr std::string_view kName = "SpellOptions";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<SpellOptions>> fields();
};

}  // namespace kiv::core::json
