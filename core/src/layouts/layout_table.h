// The built-in fixed keyboard layouts and the lookup of a key's text.
//
// The five layouts are JSON documents built into the program and parsed
// once per process, on first use, into a read-only table that every thread
// shares without locking. Lookups borrow the table's texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/records/layout.h"

namespace kiv::core {

// The built-in layouts in their fixed order: probhat, national-jatiya,
// munir-optima, kiv-easy, bornona.
class LayoutTable {
 public:
  // Parses the documents in order; the first that does not parse fails the
  // whole table.
  static Result<LayoutTable> parse(std::span<const std::string_view> documents);

  std::span<const Layout> all() const { return layouts_; }
  // The layout whose id equals `id` byte for byte, or nullptr (for
  // "phonetic" and every other value of the keyboardLayout setting).
  const Layout* find(std::string_view id) const;
  // The compact JSON array of all layouts, in table order.
  std::string json() const;

 private:
  std::vector<Layout> layouts_;
};

// The process-wide table of built-in layouts. A built-in document that does
// not parse is a fault of the program: the first call then ends the
// process (builtin_fault).
const LayoutTable& layout_table();

// The five built-in documents as embedded text, in table order.
std::vector<std::string_view> builtin_layout_documents();

// The text that the key typing `ch` (key_for_char of the key table: layouts
// name their keys by its typing keys) gives in `layout`: plane normal, shift,
// altGr or shiftAltGr by the character's Shift and the AltGr flag, with no
// fall-back to another plane. None when the character has no key, the key is
// not in the layout, or the plane's text is missing or empty. A capital
// letter selects a Shift plane, whether Shift or Caps Lock made it.
std::optional<std::string_view> layout_output(const Layout& layout, char32_t ch, bool alt_gr);

}  // namespace kiv::core
