/*
 * Finds a call's arguments by key and words the argument errors; a missing key is a null pointer,
 * not an error, so callers decide whether it matters.
 */
#include "app/src/commands/args.h"

namespace kiv::app {

core::Error argument_error(std::string_view command, std::string_view key, std::string_view detail) {
  return core::Error::invalid("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                              "`: " + std::string(detail));
}

core::Result<const core::json::Value*> find_arg(const CommandContext& ctx, std::string_view key) {
  // Null for a raw body, which thus gets the same error as JSON that is no object.
  const auto* object = std::get_if<core::json::Value>(&ctx.call().args);
  if (object == nullptr || !object->is_object()) {
    return argument_error(ctx.name(), key, "the arguments are not a JSON object");
  }
  return object->find(key);
}

const RawBody* raw_body(const CommandContext& ctx) { return std::get_if<RawBody>(&ctx.call().args); }

}  // namespace kiv::app
