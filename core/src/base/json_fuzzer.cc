// libFuzzer target: the JSON reader and writer must never crash, and what
// they write must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/src/base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = kiv::core::json::parse(text);
  if (!v.ok()) return 0;
  const std::string once = kiv::core::json::write(*v);
  auto again = kiv::core::json::parse(once);
  if (!again.ok() || kiv::core::json::write(*again) != once) std::abort();
  kiv::core::json::write(*v, kiv::core::json::Form::Pretty);
  return 0;
}
