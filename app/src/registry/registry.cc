/*
 * Turns raw registry values into numbers and back, and offers one-call reads on top of any
 * Registry. The readers open the key, fetch one value through read_value and decode it, so a key
 * that doesn't open, an absent value and a wrong type all come back as none. The key is held only
 * for the length of the call.
 */
#include "app/src/registry/registry.h"

namespace kiv::app {

std::optional<uint32_t> registry_number(const core::RegistryValue& value) {
  const bool little = value.type == static_cast<uint32_t>(core::RegistryType::Dword);
  if ((!little && value.type != kRegDwordBigEndian) || value.data.size() != 4) return std::nullopt;
  uint32_t number = 0;
  for (int i = 0; i < 4; ++i) {
    // The top byte comes first: for little-endian 01 02 03 04 that is index 3, giving 0x04030201.
    // The unsigned cast keeps a byte such as 0xEF from being sign-extended over the others.
    const uint8_t byte = static_cast<uint8_t>(value.data[little ? 3 - i : i]);
    number = number << 8 | byte;
  }
  return number;
}

core::RegistryValue registry_dword(uint32_t number) {
  std::string bytes(4, '\0');
  // Lowest byte first: 0xDEADBEEF is stored as EF BE AD DE.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(number >> (8 * i) & 0xFF);
  return {static_cast<uint32_t>(core::RegistryType::Dword), std::move(bytes)};
}

namespace {

std::optional<core::RegistryValue> read_value(const Registry& registry, Hive hive, std::string_view path,
                                              std::string_view name, RegistryView view) {
  core::Result<std::unique_ptr<RegKey>> key = registry.open(hive, path, view);
  if (!key) return std::nullopt;
  return (*key)->value(name);
}

}  // namespace

std::optional<std::string> read_registry_text(const Registry& registry, Hive hive, std::string_view path,
                                              std::string_view name, RegistryView view) {
  const std::optional<core::RegistryValue> value = read_value(registry, hive, path, name, view);
  if (!value) return std::nullopt;
  return core::registry_text(*value);
}

std::optional<uint32_t> read_registry_number(const Registry& registry, Hive hive, std::string_view path,
                                             std::string_view name, RegistryView view) {
  const std::optional<core::RegistryValue> value = read_value(registry, hive, path, name, view);
  if (!value) return std::nullopt;
  return registry_number(*value);
}

bool registry_key_exists(const Registry& registry, Hive hive, std::string_view path, RegistryView view) {
  return registry.open(hive, path, view).ok();
}

}  // namespace kiv::app
