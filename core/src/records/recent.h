// The recently picked extras (recent-extras.json): emoji and kaomoji, most
// recent first. The limits (16 and 12) are applied when a list changes, not
// when it is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct Recent {
  std::vector<std::string> emoji;
  std::vector<std::string> kaomoji;

  bool operator==(const Recent&) const = default;
};

Result<Recent> read_recent(std::string_view text);
// The file form: pretty, two-space indent, no final newline.
std::string write_recent(const Recent& recent);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<Recent> {
  static constexpr std::string_view kName = "Recent";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Recent>> fields();
};

}  // namespace kiv::core::json
