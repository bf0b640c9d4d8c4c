// JSON texts handed to callers of the C interface as new C strings (see
// core/src/base/c_string.h); always the compact form, never a null pointer.
// The record-specific conversions live with their records.
#pragma once

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kiv::core {

// A JSON array of strings, in list order; "[]" when empty.
char* strings_json(std::span<const std::string> texts);
// An assembled value; its objects come out in byte order of their keys.
char* json_value_c_string(const nlohmann::json& value);

}  // namespace kiv::core
