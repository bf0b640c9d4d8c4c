// libFuzzer target: decoding a registry value of any type and bytes never
// crashes, and a decoded text is always well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/platform/registry_mirror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the type; the rest are the value's bytes.
  const uint32_t types[] = {1, 2, 3, 4, 7, 11};
  kiv::core::RegistryValue value{types[data[0] % 6],
                                 std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
  if (auto text = kiv::core::registry_text(value); text && !kiv::core::is_valid_utf8(*text)) std::abort();
  (void)kiv::core::registry_stamp(value);
  return 0;
}
