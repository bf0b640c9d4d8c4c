// The clipboard and picture commands: `read_clipboard` and
// `write_clipboard` (the Paste and Copy buttons), `copy_image` and
// `save_png` (the Insights share card, as a picture on the clipboard or a
// PNG file) and `downloads_dir` (where the page proposes to save it). All
// immediate.
//
// The three clipboard commands hold AppState's clipboard lock for all their
// work, so within the program one of them uses the clipboard at a time;
// the handle is made under the lock on first use. `copy_image` and
// `save_png` take a raw body with text headers instead of JSON arguments;
// the texts of their failures are shown to the user as they stand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/commands/command.h"

namespace kiv::app {

inline constexpr std::string_view kExpectedImageBytes = "Expected image bytes";
// The eight bytes every PNG file starts with.
inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
inline constexpr std::string_view kNotPng = "The picture to save isn't a PNG image.";

// The call's raw body, or the error "Expected image bytes" for a call with
// JSON arguments.
core::Result<const RawBody*> request_raw_body(const CommandContext& ctx);

// A header's value: none when the body has no such header or a byte of its
// value is neither a tab nor within 32 to 126; else percent-decoded ("%"
// and two hex digits give that byte, any other "%" stays) and read as
// UTF-8, an invalid sequence becoming U+FFFD.
std::optional<std::string> request_header_text(const RawBody& body, std::string_view name);

// An optional "+", then one or more digits 0 to 9, within 64 bits.
std::optional<uint64_t> parse_unsigned_decimal(std::string_view text);

Reply read_clipboard(CommandContext& ctx);
Reply write_clipboard(CommandContext& ctx);
// RGBA pixels, rows from the top; headers `width` and `height`.
Reply copy_image(CommandContext& ctx);
// The body's bytes, unchanged, to the header `path`, which must decode to
// a full path without NUL, in a folder that exists (none is made). The
// bytes must be a PNG file's (its signature first), and they replace the
// file through a temporary sibling. The window's bridge admits a call only
// for the path its last save dialog returned; `kiv-app call`, run by the
// user, names any path.
Reply save_png(CommandContext& ctx);
// The Downloads folder without a trailing separator, or "".
Reply downloads_dir(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kClipboardCommands{
    Command{"read_clipboard", Runs::kImmediate, &read_clipboard},
    Command{"write_clipboard", Runs::kImmediate, &write_clipboard},
    Command{"copy_image", Runs::kImmediate, &copy_image},
    Command{"save_png", Runs::kImmediate, &save_png},
    Command{"downloads_dir", Runs::kImmediate, &downloads_dir},
};

}  // namespace kiv::app
