/*
 * Runs the page's clipboard commands, saves PNG files and names the downloads folder. Text arrives
 * as JSON arguments, while pictures arrive as a raw body with their size or path in headers. Each
 * command checks its input in full before it touches the clipboard or the disk. Clipboard work
 * happens under AppState's clipboard lock, which also guards the creation of the clipboard on
 * first use.
 */
#include "app/src/commands/clipboard_commands.h"

#include <cerrno>
#include <limits>
#include <mutex>

#include "app/src/clipboard/clipboard.h"
#include "app/src/commands/args.h"
#include "app/src/online/named_lock.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// AppState's clipboard, made on first use; the caller holds the lock.
core::Clipboard& clipboard_of(AppState& state) {
  // A reference, so the clipboard made here stays in the state for later calls.
  std::shared_ptr<core::Clipboard>& slot = state.clipboard();
  if (!slot) slot = system_clipboard();
  return *slot;
}

// The folder a saved picture goes into must be there already: a save makes
// none. The system's text when it is missing or no folder.
core::Status folder_is_there(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  // Tested before the error code, so a missing folder gives the ENOENT text whatever code came
  // with it.
  if (status.type() == fs::file_type::not_found) return core::Error::io(os_error_text(ENOENT));
  if (error) return core::Error::io(os_error_text(error.value()));
  if (status.type() != fs::file_type::directory) return core::Error::io(os_error_text(ENOTDIR));
  return {};
}

}  // namespace

// The pointer leads into the call's own arguments and is valid only as long as the call is.
core::Result<const RawBody*> request_raw_body(const CommandContext& ctx) {
  const RawBody* body = raw_body(ctx);
  if (body == nullptr) return core::Error::invalid(std::string(kExpectedImageBytes));
  return body;
}

std::optional<std::string> request_header_text(const RawBody& body, std::string_view name) {
  const std::string* value = body.header(name);
  if (value == nullptr) return std::nullopt;
  return header_text(*value);
}

// Takes digits with at most one leading plus: "+24" is 24, while "", "+", "-1" and " 5" give
// nothing.
std::optional<uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Checked before multiplying, as the product could wrap. With value 1844674407370955161 a
    // digit of 5 just reaches the 64-bit maximum, and a 6 is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

Reply read_clipboard(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  std::lock_guard lock((*state)->clipboard_lock());
  return reply(read_clipboard_text(clipboard_of(**state)));
}

// The text is read before the lock is taken, so a wrong argument neither waits for the clipboard
// nor creates it.
Reply write_clipboard(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> text = read_arg<std::string>(ctx, "text");
  if (!text) return text.take_error();
  std::lock_guard lock((*state)->clipboard_lock());
  if (core::Status written = write_clipboard_text(clipboard_of(**state), *text); !written) return written.error();
  return reply_null();
}

Reply copy_image(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<const RawBody*> body = request_raw_body(ctx);
  if (!body) return body.take_error();
  std::optional<uint64_t> width;
  if (std::optional<std::string> text = request_header_text(**body, "width")) width = parse_unsigned_decimal(*text);
  // A missing header and one that is no number end in the same error.
  if (!width) return core::Error::invalid("width");
  std::optional<uint64_t> height;
  if (std::optional<std::string> text = request_header_text(**body, "height")) height = parse_unsigned_decimal(*text);
  if (!height) return core::Error::invalid("height");
  const std::string& pixels = (*body)->bytes;
  uint64_t size = 0;
  // Ensures the pixel count that RgbaImage relies on: 2 × 3 needs exactly 24 bytes. Without the
  // overflow checks, 2^32 × 2^32 would wrap to 0 and match an empty body.
  if (__builtin_mul_overflow(*width, *height, &size) || __builtin_mul_overflow(size, uint64_t{4}, &size) ||
      size != pixels.size()) {
    return core::Error::invalid("Image size doesn't match");
  }
  std::lock_guard lock((*state)->clipboard_lock());
  if (core::Status copied = copy_clipboard_image(clipboard_of(**state), {*width, *height, pixels}); !copied) {
    return copied.error();
  }
  return reply_null();
}

// Needs neither AppState nor the clipboard lock, as it only writes a file.
Reply save_png(CommandContext& ctx) {
  core::Result<const RawBody*> body = request_raw_body(ctx);
  if (!body) return body.take_error();
  const std::optional<std::string> text = request_header_text(**body, "path");
  // A zero character would end the path early in system calls that take C strings, naming another
  // file.
  if (!text || text->find('\0') != std::string::npos) return core::Error::invalid("path");
  // Through char8_t the bytes are taken as UTF-8 on every platform, not in the system's narrow
  // encoding.
  const fs::path path(std::u8string(text->begin(), text->end()));
  if (!path.is_absolute()) return core::Error::invalid("path");
  // Only the signature is compared; the rest of the body is written as it came.
  if (!(*body)->bytes.starts_with(kPngSignature)) return core::Error::invalid(std::string(kNotPng));
  if (core::Status there = folder_is_there(path.parent_path()); !there) return there.error();
  // Through a temporary sibling: a failed save leaves the old file whole.
  if (core::Status written = core::replace_file(path, (*body)->bytes); !written) {
    return core::Error::io(io_error_text(written.error()));
  }
  return reply_null();
}

Reply downloads_dir(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  const std::optional<fs::path> folder = ctx.shell().downloads_folder();
  // No known folder is an empty text, not an error.
  if (!folder) return reply(std::string());
  fs::path path = *folder;
  // Drops a trailing separator: "/home/a/Downloads/" has no filename, so its parent is
  // "/home/a/Downloads". A bare root such as "/" has no relative part and is kept.
  if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  return reply(path_text(path));
}

}  // namespace kiv::app
