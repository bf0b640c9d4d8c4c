/*
 * Converts between raw registry values and UTF-8 text or time stamps, without touching the
 * registry itself. Both directions handle numbers and UTF-16 units byte by byte, low byte first,
 * so the result does not depend on the host's byte order. Decoders check the type first and give
 * none for one they do not handle.
 */
#include "core/src/platform/registry_mirror.h"

#include "core/src/base/utf.h"

namespace kiv::core {

std::optional<std::string> registry_text(const RegistryValue& value) {
  // The enum has a fixed underlying type, so a number it does not list is still a valid value and
  // falls through to none.
  const auto type = static_cast<RegistryType>(value.type);
  if (type != RegistryType::Sz && type != RegistryType::ExpandSz && type != RegistryType::MultiSz) {
    return std::nullopt;
  }
  // An odd last byte is no unit and is dropped.
  std::u16string units;
  units.reserve(value.data.size() / 2);
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    // Without the unsigned casts, a byte of 0x80 or more could be sign-extended and spoil the high
    // half of the unit.
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(value.data[i]) |
                                          (static_cast<unsigned char>(value.data[i + 1]) << 8)));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  // Runs after the trailing NULs are gone, so the terminators do not become line feeds:
  // "one\0two\0\0" gives "one\ntwo".
  if (type == RegistryType::MultiSz) {
    for (char16_t& unit : units) {
      if (unit == u'\0') unit = u'\n';
    }
  }
  return utf16_to_utf8(units);
}

std::optional<Stamp> registry_stamp(const RegistryValue& value) {
  if (static_cast<RegistryType>(value.type) != RegistryType::Qword || value.data.size() != 8) {
    return std::nullopt;
  }
  uint64_t millis = 0;
  for (size_t i = 0; i < 8; ++i) {
    // Widened before the shift, which reaches 56 bits and would overflow an int.
    millis |= static_cast<uint64_t>(static_cast<unsigned char>(value.data[i])) << (8 * i);
  }
  return stamp_from_unix_millis(millis);
}

RegistryValue registry_sz(std::string_view text) {
  RegistryValue value{static_cast<uint32_t>(RegistryType::Sz), {}};
  std::u16string units = utf8_to_utf16(text);
  // The terminator is part of the stored bytes: "ab" takes 6.
  units.push_back(u'\0');
  value.data.reserve(units.size() * 2);
  for (char16_t unit : units) {
    value.data.push_back(static_cast<char>(unit & 0xFF));
    value.data.push_back(static_cast<char>(unit >> 8));
  }
  return value;
}

RegistryValue registry_qword(uint64_t number) {
  RegistryValue value{static_cast<uint32_t>(RegistryType::Qword), std::string(8, '\0')};
  for (size_t i = 0; i < 8; ++i) value.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return value;
}

}  // namespace kiv::core
