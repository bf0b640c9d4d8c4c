// Reading a command's arguments. Each argument is taken from the call's
// JSON object by its key and read into its type by the type's JSON reader
// (json_fields.h), so records are read by their own field tables. A missing
// key or a value the reader rejects is the argument error, which names the
// key and the command and carries the reader's message; keys that no
// argument names are ignored.
//
//   auto limit = read_arg<uint64_t>(ctx, "limit");
//   if (!limit) return limit.take_error();
#pragma once

#include <optional>
#include <string_view>

#include "app/src/commands/command.h"

namespace kiv::app {

core::Error argument_error(std::string_view command, std::string_view key, std::string_view detail);

// The call's JSON value under `key`: null when the key is missing, the
// argument error when the call's arguments are not a JSON object.
core::Result<const core::json::Value*> find_arg(const CommandContext& ctx, std::string_view key);

template <class T>
core::Result<T> read_arg(const CommandContext& ctx, std::string_view key) {
  core::Result<const core::json::Value*> value = find_arg(ctx, key);
  if (!value) return value.take_error();
  if (*value == nullptr) return argument_error(ctx.name(), key, "missing required key " + std::string(key));
  T out{};
  if (core::Status st = core::json::Codec<T>::read(**value, out, 0); !st) {
    return argument_error(ctx.name(), key, st.error().detail);
  }
  return out;
}

// An argument that may be missing or null.
template <class T>
core::Result<std::optional<T>> read_optional_arg(const CommandContext& ctx, std::string_view key) {
  core::Result<const core::json::Value*> value = find_arg(ctx, key);
  if (!value) return value.take_error();
  if (*value == nullptr || (*value)->is_null()) return std::optional<T>{};
  core::Result<T> read = read_arg<T>(ctx, key);
  if (!read) return read.take_error();
  return std::optional<T>(std::move(*read));
}

// The raw body of a call, or null when the call carries JSON arguments.
const RawBody* raw_body(const CommandContext& ctx);

}  // namespace kiv::app
