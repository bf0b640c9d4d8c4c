// What a typing session did with one key.
#pragma once

#include <optional>
#include <string>

namespace kiv::core {

struct KeyResult {
  // Text to insert in place of the composition.
  std::optional<std::string> commit;
  // True: the key is handled and must not reach the application. False: the
  // host inserts `commit`, if any, and then lets the key through.
  bool consumed = false;

  bool operator==(const KeyResult&) const = default;
};

}  // namespace kiv::core
